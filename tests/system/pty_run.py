#!/usr/bin/env python3
"""Runs a command with its standard output (only) on a pseudo-terminal and
copies what it writes there to our standard output, byte for byte (output
post-processing is off, so no LF becomes CR LF). With --stderr first, its
standard error goes to the same terminal. Exits with its status, or like a
shell with 128 + the signal's number when a signal ended it."""
import os
import pty
import select
import sys
import termios


def main():
    command = sys.argv[1:]
    both = command[:1] == ["--stderr"]
    if both:
        command = command[1:]
    master, slave = pty.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.dup2(slave, 1)
        if both:
            os.dup2(slave, 2)
        os.close(slave)
        os.execvp(command[0], command)
    # The slave stays open here until the end: when the last slave descriptor
    # closes, the terminal hangs up and output still in flight can be lost.
    # So the child's end is seen through waitpid, and the master is drained
    # until it stays quiet.
    chunks = []
    status = None
    while True:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            chunks.append(os.read(master, 65536))
            continue
        if status is not None:
            break
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = st
    os.close(master)
    os.close(slave)
    sys.stdout.buffer.write(b"".join(chunks))
    sys.stdout.flush()
    code = os.waitstatus_to_exitcode(status)
    return 128 - code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main())
