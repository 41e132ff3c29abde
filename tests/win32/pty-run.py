#!/usr/bin/env python3
"""Runs a command on a fresh pseudo-terminal of a given size and ends with
its exit status. Wine gives a program a console only when its standard
handles are a terminal; this gives it one without a terminal of our own.

    pty-run.py COLSxROWS [--log FILE] [--timeout SECONDS]
               [--type SECONDS TEXT]... -- COMMAND ARGS...

What the program shows on the terminal is read and dropped (into FILE with
--log). Each --type writes TEXT (with Python escapes such as \x1b) into the
terminal SECONDS after the start, as if typed; nothing else is typed."""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time


def main(argv):
    size, args = argv[1], argv[2:]
    log, timeout, typing = None, 120.0, []
    while args and args[0] != "--":
        if args[0] == "--log":
            log, args = args[1], args[2:]
        elif args[0] == "--timeout":
            timeout, args = float(args[1]), args[2:]
        elif args[0] == "--type":
            text = args[2].encode("latin-1").decode("unicode_escape").encode("latin-1")
            typing.append((float(args[1]), text))
            args = args[3:]
        else:
            sys.exit("pty-run: unknown option " + args[0])
    command = args[1:]
    cols, rows = (int(v) for v in size.split("x"))

    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)

    out = open(log, "wb") if log else None
    start = time.monotonic()
    deadline = start + timeout
    typing.sort()
    status = None
    while status is None:
        left = deadline - time.monotonic()
        if left <= 0:
            os.killpg(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            sys.stderr.write("pty-run: timed out after %g s\n" % timeout)
            return 124
        while typing and time.monotonic() - start >= typing[0][0]:
            os.write(master, typing.pop(0)[1])
        ready, _, _ = select.select([master], [], [], min(left, 0.05))
        if ready:
            try:
                data = os.read(master, 65536)
            except OSError:  # the terminal's last user is gone
                data = b""
            if out and data:
                out.write(data)
            if not data:
                _, status = os.waitpid(pid, 0)
                break
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = st
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
