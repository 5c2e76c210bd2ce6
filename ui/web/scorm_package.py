"""Packs the web page as a SCORM 1.2 package for a learning platform: the manifest at the root and
the page as index.html, the same bytes from the same inputs (fixed times, modes and order).

usage: scorm_package.py OUTPUT MANIFEST PAGE
"""

import sys
import zipfile


def main(output, manifest, page):
    with zipfile.ZipFile(output, "w") as package:
        for name, path in (("imsmanifest.xml", manifest), ("index.html", page)):
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.create_system = 3  # Unix, so that the mode below is read
            entry.external_attr = 0o644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                package.writestr(entry, f.read(), compresslevel=9)


if __name__ == "__main__":
    main(*sys.argv[1:])
