#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk, the Shell Link format) holds, one "key=value" a line:
target (the local path it starts), arguments, description and icon."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


def c_string(data, at, wide):
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    # The local path in the system's ANSI code page: enough for the paths of this installer.
    return data[at:data.index(b"\0", at)].decode("latin-1")


def main(path):
    data = open(path, "rb").read()
    if data[:4] != b"\x4c\0\0\0" or data[4:20] != bytes.fromhex("0114020000000000c000000000000046"):
        sys.exit(f"{path}: not a shell link")
    flags, = struct.unpack_from("<I", data, 0x14)
    at = 0x4C
    if flags & HAS_ID_LIST:
        id_list_size, = struct.unpack_from("<H", data, at)
        at += 2 + id_list_size
    fields = {}
    if flags & HAS_LINK_INFO:
        info_size, header_size, info_flags = struct.unpack_from("<III", data, at)
        if info_flags & 1:  # VolumeIDAndLocalBasePath: the target is base path + suffix
            wide_paths = header_size >= 0x24
            base_at, suffix_at = (0x1C, 0x20) if wide_paths else (0x10, 0x18)
            base, = struct.unpack_from("<I", data, at + base_at)
            suffix, = struct.unpack_from("<I", data, at + suffix_at)
            fields["target"] = (c_string(data, at + base, wide_paths)
                                + c_string(data, at + suffix, wide_paths))
        at += info_size
    wide = bool(flags & IS_UNICODE)
    for flag, key in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, "relative_path"),
                      (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                      (HAS_ICON_LOCATION, "icon")):
        if flags & flag:
            count, = struct.unpack_from("<H", data, at)
            at += 2
            length = count * (2 if wide else 1)
            raw = data[at:at + length]
            # Wine counts the terminating NUL in the length.
            fields[key] = (raw.decode("utf-16-le") if wide else raw.decode("latin-1")).rstrip("\0")
            at += length
    fields["icon_index"] = struct.unpack_from("<i", data, 0x38)[0]
    for key, value in fields.items():
        print(f"{key}={value}")


if __name__ == "__main__":
    main(sys.argv[1])
