"""The holders of two entries, each telling how it fares in a file:
    entries.py fifo PATH STATUS    opens PATH for writing, which waits for a
                                   reader: "opening" until the open returns,
                                   then "opened"
    entries.py lease PATH STATUS   holds a write lease on PATH: "held"; on
                                   SIGUSR1 it writes "lease kept" or "lease
                                   broken" and ends"""
import fcntl
import os
import signal
import sys


def say(path, text):
    with open(path + ".new", "w") as f:
        f.write(text + "\n")
    os.rename(path + ".new", path)


def main():
    kind, path, status = sys.argv[1:]
    if kind == "fifo":
        signal.signal(signal.SIGPIPE, signal.SIG_IGN)
        say(status, "opening")
        fd = os.open(path, os.O_WRONLY)
        say(status, "opened")
        os.close(fd)
        return 0
    broken = []
    signal.signal(signal.SIGIO, lambda *_: broken.append(True))

    def tell(*_):
        kept = not broken and fcntl.fcntl(fd, fcntl.F_GETLEASE) == fcntl.F_WRLCK
        say(status, "lease kept" if kept else "lease broken")
        os._exit(0)

    signal.signal(signal.SIGUSR1, tell)
    fd = os.open(path, os.O_RDONLY)
    fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_WRLCK)
    say(status, "held")
    while True:
        signal.pause()


if __name__ == "__main__":
    sys.exit(main())
