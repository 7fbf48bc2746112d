#!/usr/bin/env python3
"""Runs a command with its standard output (only) on a pseudo-terminal and
copies what it writes there to our standard output, byte for byte (output
post-processing is off, so no LF becomes CR LF). Exits with its status, or
like a shell with 128 + the signal's number when a signal ended it."""
import os
import pty
import sys
import termios


def main():
    master, slave = pty.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.dup2(slave, 1)
        os.close(slave)
        os.execvp(sys.argv[1], sys.argv[1:])
    os.close(slave)
    chunks = []
    while True:
        try:
            data = os.read(master, 65536)
        except OSError:  # EIO once the child side is closed
            break
        if not data:
            break
        chunks.append(data)
    _, status = os.waitpid(pid, 0)
    os.close(master)
    sys.stdout.buffer.write(b"".join(chunks))
    sys.stdout.flush()
    code = os.waitstatus_to_exitcode(status)
    return 128 - code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main())
