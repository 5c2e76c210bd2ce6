"""What the program does to the system over a whole test, seen through strace."""

import os
import re

from scenarios_test import whole_test
from xsession import Failure, check


STRACE_CALLS = ("open,openat,openat2,creat,truncate,mkdir,mkdirat,unlink,unlinkat,rename,renameat,renameat2,"
                "link,linkat,symlink,symlinkat,socket,connect,bind,listen,execve,memfd_create,shmget,"
                "clone,clone3,fork,vfork")
OPEN_CALLS = ("open", "openat", "openat2", "creat")
CLONE_CALLS = ("clone", "clone3", "fork", "vfork")
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND")


def read_strace(path):
    """(pid, call, arguments, result) for every call in an strace -f log, unfinished calls joined."""
    pending, calls = {}, []
    with open(path, errors="replace") as f:
        for line in f:
            m = re.match(r"(\d+)\s+(.*)$", line.rstrip("\n"))
            if not m:
                continue
            pid, text = m.groups()
            if text.endswith("<unfinished ...>"):
                pending[pid] = text[:-len("<unfinished ...>")].rstrip()
                continue
            resumed = re.match(r"<\.\.\. \w+ resumed>(.*)$", text)
            if resumed:
                text = pending.pop(pid, "") + resumed.group(1)
            call = re.match(r"(\w+)\((.*)\)\s+=\s+(.*)$", text)
            if call:
                calls.append((int(pid), call.group(1), call.group(2), call.group(3)))
    return calls


def scenario_strace(s, rng):
    """Over a whole test, the program opens no file for writing, no socket but its display's and its session
    bus's, and starts no other process: with the desktop's session bus, and (strace_no_bus) with none at all,
    where libdbus would start one if asked for a bus."""
    log = os.path.join(s.tmp, "strace.log")
    app = s.launch(["strace", "-f", "-qq", "-yy", "-s", "512", "--seccomp-bpf", "-e", "trace=" + STRACE_CALLS,
                    "-o", log])
    unfinished = None
    try:
        whole_test(app, rng)  # its end waits for every traced process: one left running fails it
    except Failure as failure:
        if not app.running():
            raise
        unfinished = failure  # what strace has seen so far may say why
    calls = read_strace(log)
    check(calls and calls[0][1] == "execve" and calls[0][2].startswith(f'"{s.program}"'), "strace recorded no run")
    program_pid = calls[0][0]
    bus = s.env.get("DBUS_SESSION_BUS_ADDRESS")
    print(f"  {len(calls)} calls traced, session bus: {bus or 'none'}")

    x_socket = f'sun_path=@"/tmp/.X11-unix/X{s.display}"'
    seen = []

    def report(line):
        if line not in seen:
            seen.append(line)

    for pid, name, args, result in calls[1:]:
        failed = result.startswith("-1")
        who = "" if pid == program_pid else f" [thread {pid}]"
        if name in OPEN_CALLS:
            quoted = re.search(r'"((?:[^"\\]|\\.)*)"', args)
            path = quoted.group(1)
            # The flags follow the path, which strace ends with "..." when it cuts it short: open(path, flags),
            # openat(dirfd, path, flags), openat2(dirfd, path, {flags=...}).
            flags = "creat" if name == "creat" else args[quoted.end():].lstrip("., ").split(", ")[0]
            if name == "creat" or any(flag in flags for flag in WRITE_FLAGS):
                report(f"open {path} {flags} = {result}{who}")
                check(failed or path.startswith("/dev/"), f"the program opened {path} for writing")
        elif name in CLONE_CALLS:
            check("CLONE_THREAD" in args, f"the program started a process: {name}({args}) = {result}")
        elif name == "execve":
            raise Failure(f"the program runs another program: {args} = {result}")
        elif name == "socket":
            family = args.split(",")[0]
            report(f"socket {family} = {'a socket' if not failed else result}{who}")
            check(family in ("AF_UNIX", "AF_LOCAL"), f"the program opened a socket of family {family}")
        elif name == "connect":
            report(f"connect {re.sub(r'^[^,]*, ', '', args)} = {result}{who}")
        elif name in ("bind", "listen"):
            report(f"{name}({args}) = {result}{who}")
            check(failed, f"the program offers a socket: {name}({args})")
        elif name in ("memfd_create", "shmget"):
            report(f"{name}({args}) = {result}{who}")
        else:
            report(f"{name}({args}) = {result}{who}")
            check(failed, f"the program changed the file system: {name}({args}) = {result}")
    for line in seen:
        print("  " + line)
    check(any(name == "connect" and x_socket in args and result == "0" for _, name, args, result in calls),
          f"no connection to the display ({x_socket})")
    if unfinished:
        raise unfinished
