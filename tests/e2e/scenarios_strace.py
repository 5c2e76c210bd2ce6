"""What the program does to the system over a whole test, seen through strace."""

import os
import re

from scenarios_test import whole_test
from xsession import check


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
    """Over a whole test, the program opens no file for writing and no socket but its display connection."""
    log = os.path.join(s.tmp, "strace.log")
    app = s.launch(["strace", "-f", "-qq", "-yy", "-s", "512", "--seccomp-bpf", "-e", "trace=" + STRACE_CALLS,
                    "-o", log])
    whole_test(app, rng)
    calls = read_strace(log)
    check(calls and calls[0][1] == "execve" and calls[0][2].startswith(f'"{s.program}"'), "strace recorded no run")
    program_pid = calls[0][0]
    print(f"  {len(calls)} calls traced")

    # Without a session bus address, libdbus (under Qt) looks for one by running dbus-launch. Where that is
    # installed, what it and its children do is not the program's: find them in the tree of processes.
    launched, parent = {}, {}
    for i, (pid, name, args, result) in enumerate(calls):
        if name == "execve" and result == "0" and i > 0:
            launched[pid] = i
        elif name in CLONE_CALLS and result.isdigit():
            parent[int(result)] = (pid, i)

    def foreign(pid, i):
        if pid in launched and i > launched[pid]:
            return True
        return pid in parent and foreign(*parent[pid])

    x_socket = f'sun_path=@"/tmp/.X11-unix/X{s.display}"'
    seen = []

    def report(line):
        if line not in seen:
            seen.append(line)

    skipped = 0
    for i, (pid, name, args, result) in enumerate(calls):
        if i == 0 or name in CLONE_CALLS:
            continue
        if foreign(pid, i):
            skipped += 1
            continue
        failed = result.startswith("-1")
        who = "" if pid == program_pid else f" [thread or child {pid}]"
        if name in OPEN_CALLS:
            path = re.search(r'"((?:[^"\\]|\\.)*)"', args).group(1)
            flags = "creat" if name == "creat" else args.split(", ")[2]
            if name == "creat" or any(flag in flags for flag in WRITE_FLAGS):
                report(f"open {path} {flags} = {result}{who}")
                check(failed or path.startswith("/dev/"), f"the program opened {path} for writing")
        elif name == "socket":
            family = args.split(",")[0]
            report(f"socket {family} = {'a socket' if not failed else result}{who}")
            check(family in ("AF_UNIX", "AF_LOCAL"), f"the program opened a socket of family {family}")
        elif name == "connect":
            report(f"connect {re.sub(r'^[^,]*, ', '', args)} = {result}{who}")
        elif name in ("bind", "listen"):
            report(f"{name}({args}) = {result}{who}")
            check(failed, f"the program offers a socket: {name}({args})")
        elif name == "execve":
            check(pid != program_pid and '"dbus-launch", "--autolaunch"' in args,
                  f"the program runs another program: {args}")
            report(f"execve dbus-launch --autolaunch ... (tried along PATH) = {result}{who}")
        elif name in ("memfd_create", "shmget"):
            report(f"{name}({args}) = {result}{who}")
        else:
            report(f"{name}({args}) = {result}{who}")
            check(failed, f"the program changed the file system: {name}({args}) = {result}")
    for line in seen:
        print("  " + line)
    if skipped:
        print(f"  {skipped} calls of dbus-launch and the processes it started, not checked")
    check(any(name == "connect" and x_socket in args and result == "0" for _, name, args, result in calls),
          f"no connection to the display ({x_socket})")
