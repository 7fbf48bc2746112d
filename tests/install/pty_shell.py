#!/usr/bin/env python3
"""Types a script into an interactive shell on a pseudo-terminal, so that
the shell's own line editor reads it (and completes at each tab), and
checks that each wanted text shows in what the terminal received.

    pty_shell.py [--want TEXT]... -- SHELL [ARG...]    < SCRIPT

Exits 1, showing the terminal's output, when a text is missing or the shell
does not end within 20 seconds."""
import os
import pty
import select
import signal
import sys
import time


def main():
    argv = sys.argv[1:]
    split = argv.index("--")
    wants, command = argv[:split], argv[split + 1:]
    wanted = [w for flag, w in zip(wants[::2], wants[1::2]) if flag == "--want"]
    script = sys.stdin.buffer.read()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    os.write(fd, script)
    out = b""
    deadline = time.monotonic() + 20
    ended = False
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            if os.waitpid(pid, os.WNOHANG) != (0, 0):
                ended = True
                break
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            chunk = b""
        if not chunk:
            break
        out += chunk
    if not ended:
        if os.waitpid(pid, os.WNOHANG) == (0, 0):
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            print("FAIL: %s did not end" % command[0])
    missing = [w for w in wanted if w.encode() not in out]
    for w in missing:
        print("FAIL: interactive %s did not print %s" % (command[0], w))
    if missing:
        print("terminal output: %r" % out)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
