#!/usr/bin/env python3
"""Runs a command with its standard output on a pipe whose write end is
non-blocking (O_NONBLOCK is a flag of the open file description, which the
command's descriptor 1 shares), and reads that pipe slowly: nothing for the
first half second, so the pipe fills, then 1 KiB at a time with a pause
between reads. Writes what it read to the file given, and exits with the
command's status. Its standard error is the command's.

    slow_reader.py OUT COMMAND...
"""
import fcntl
import os
import subprocess
import sys
import time


def main():
    out_path, command = sys.argv[1], sys.argv[2:]
    r, w = os.pipe()
    fcntl.fcntl(w, fcntl.F_SETFL, fcntl.fcntl(w, fcntl.F_GETFL) | os.O_NONBLOCK)
    nonblocking = bool(fcntl.fcntl(w, fcntl.F_GETFL) & os.O_NONBLOCK)
    child = subprocess.Popen(command, stdout=w, stdin=subprocess.DEVNULL)
    os.close(w)
    time.sleep(0.5)
    chunks = []
    while True:
        chunk = os.read(r, 1024)
        if not chunk:
            break
        chunks.append(chunk)
        time.sleep(0.001)
    os.close(r)
    status = child.wait()
    with open(out_path, "wb") as f:
        f.write(b"".join(chunks))
    print("standard output non-blocking: %s" % ("yes" if nonblocking else "no"))
    sys.stdout.flush()
    return 128 - status if status < 0 else status


if __name__ == "__main__":
    sys.exit(main())
