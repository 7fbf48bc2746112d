#!/usr/bin/env python3
"""Runs one system case: a fixture built with ip inside private mount and
network namespaces, then the real binary, compared byte for byte.

    run_case.py [--sanitized] [--dynamic LSNET_DYNAMIC]
                [--static LSNET_STATIC | --no-static WHY] [--update] LSNET CASE_DIR

A case is a directory holding
  setup.sh         bash, run inside the namespaces to build the fixture
  run.sh           bash, runs "$LSNET" the way the case needs (env, pty, redirects);
                   its standard output and error are what is compared
  expected.stdout  expected.stderr  expected.status   (missing = empty / 0)
  requires         optional: commands the case needs, one a line; when one
                   is missing the case is skipped
  skip-sanitized   optional: why the case cannot run under the sanitizer
                   runtime; with --sanitized the case is skipped, saying so
  needs-static     optional: why the case needs a statically linked binary;
                   without --static the case is skipped, saying so, and
                   with --no-static saying WHY there is none
  needs-user-namespace  optional: why the fixture makes a user namespace;
                   where the kernel refuses one (in a chroot, say) the case
                   is skipped, saying so

Inside the namespaces /run is a fresh tmpfs holding an empty tmpfs on
/run/netns, so the host's named namespaces are neither seen nor touched.
The scripts see these variables:
  LSNET          the binary under test (with --sanitized: a stand-in that
                 sets the sanitizer options, which survive `env -i`, and
                 then becomes the sanitized binary)
  LSNET_DYNAMIC  a dynamically linked build of the same code, for tools such
                 as valgrind that need one (absent with --sanitized)
  LSNET_STATIC   a statically linked build of the same code, which opens no
                 file before main (absent without --static)
  PTY            runs a command with its standard output on a pseudo-terminal
  PYTHON         the Python interpreter running this harness
  CASE_DIR       the case directory (also the working directory)
  SCRATCH        an empty directory for the case's files, removed afterwards
  NOTES          a file for what a case reports without asserting it (counts
                 that depend on the machine); printed after the case, never
                 compared

With --sanitized any sanitizer report fails the case: reports written to
/run/lsnet-sanitizer/ are collected, and a run-time error message on the
case's standard error is caught even where expected.stderr would match.
A case must therefore leave /run mounted and pass lsnet's standard error on.

Exit status 77 (skipped) when not root, when namespaces cannot be made, or
for the reasons above; 0 when the case passed, 1 when it failed.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 120
PATH = "/usr/sbin:/usr/bin:/sbin:/bin"
SANITIZER_DIR = "/run/lsnet-sanitizer"
# Texts that only a sanitizer runtime writes.
SANITIZER_MARKS = (b"runtime error:", b"Sanitizer:", b"==ERROR:", b"Sanitizer has encountered")

INNER = r'''
set -e
mount -t tmpfs lsnet-run /run
mkdir /run/netns "$SANITIZER_DIR"
mount -t tmpfs lsnet-netns /run/netns
cd "$CASE_DIR"
if [ -f setup.sh ]; then . ./setup.sh >"$OUT_DIR/setup.log" 2>&1; fi
set +e
. ./run.sh >"$OUT_DIR/stdout" 2>"$OUT_DIR/stderr" </dev/null
echo $? >"$OUT_DIR/status"
cp -r "$SANITIZER_DIR" "$OUT_DIR/sanitizer" 2>/dev/null
exit 0
'''


def read(path, default=b""):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def skip_reason(case_dir, sanitized, static, no_static):
    if os.geteuid() != 0:
        return "system cases need root"
    if sanitized:
        why = read(os.path.join(case_dir, "skip-sanitized"), None)
        if why is not None:
            return "not under the sanitizer runtime: " + (why.decode().strip() or "the case says so")
    if not static:
        why = read(os.path.join(case_dir, "needs-static"), None)
        if why is not None:
            return "%s: %s" % (no_static or "no static build given",
                               why.decode().strip() or "the case needs one")
    needs = read(os.path.join(case_dir, "requires")).decode().split("\n")
    for command in (n.split("#")[0].strip() for n in needs):
        if command and shutil.which(command, path=PATH) is None:
            return command + " is not installed"
    if subprocess.run(["unshare", "--mount", "--net", "true"], capture_output=True).returncode != 0:
        return "cannot unshare mount and network namespaces"
    why = read(os.path.join(case_dir, "needs-user-namespace"), None)
    if why is not None:
        probe = subprocess.run(["unshare", "--user", "--map-root-user", "true"], capture_output=True)
        if probe.returncode != 0:
            refusal = probe.stderr.decode(errors="replace").strip().splitlines() or ["status %d" % probe.returncode]
            return "no user namespace can be made here (%s; the kernel refuses one to a process in a chroot): %s" % (
                refusal[-1], why.decode().strip() or "the case needs one")
    return None


def run_inside(env):
    """Runs the case in its own process group, so that on a time-out nothing
    it started (a hanging lsnet, a tracer) outlives it."""
    proc = subprocess.Popen(
        ["unshare", "--mount", "--net", "--propagation", "private", "bash", "-c", INNER],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = proc.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return None, b""
    return proc.returncode, err


def sanitizer_findings(out, stderr):
    found = []
    reports = os.path.join(out, "sanitizer")
    if os.path.isdir(reports):
        for name in sorted(os.listdir(reports)):
            found.append("--- sanitizer report %s\n%s" % (
                name, read(os.path.join(reports, name)).decode(errors="replace")))
    if any(mark in stderr for mark in SANITIZER_MARKS):
        found.append("--- sanitizer message on stderr\n" + stderr.decode(errors="replace"))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sanitized", action="store_true")
    parser.add_argument("--dynamic")
    parser.add_argument("--static")
    parser.add_argument("--no-static")
    parser.add_argument("--update", action="store_true")
    parser.add_argument("lsnet")
    parser.add_argument("case_dir")
    args = parser.parse_args()
    case_dir = os.path.abspath(args.case_dir)

    why = skip_reason(case_dir, args.sanitized, args.static, args.no_static)
    if why:
        print("SKIPPED:", why)
        return SKIP

    with tempfile.TemporaryDirectory(prefix="lsnet-case-") as out:
        scratch = os.path.join(out, "scratch")
        os.mkdir(scratch)
        env = {
            "PATH": PATH,
            "LSNET": os.path.abspath(args.lsnet),
            "PTY": sys.executable + " " + os.path.join(HERE, "pty_run.py"),
            "PYTHON": sys.executable,
            "CASE_DIR": case_dir,
            "OUT_DIR": out,
            "SCRATCH": scratch,
            "SANITIZER_DIR": SANITIZER_DIR,
            "NOTES": os.path.join(out, "notes"),
        }
        if args.dynamic:
            env["LSNET_DYNAMIC"] = os.path.abspath(args.dynamic)
        if args.static:
            env["LSNET_STATIC"] = os.path.abspath(args.static)
        status, err = run_inside(env)
        if status is None:
            print("case ran longer than %d s; everything it started was killed" % TIMEOUT)
            return 1
        if status != 0:
            sys.stdout.write("fixture failed (%s): %s\n%s" % (
                status, err.decode(errors="replace"),
                read(os.path.join(out, "setup.log")).decode(errors="replace")))
            return 1
        got = {
            "stdout": read(os.path.join(out, "stdout")),
            "stderr": read(os.path.join(out, "stderr")),
            "status": read(os.path.join(out, "status")).strip() or b"0",
        }
        findings = sanitizer_findings(out, got["stderr"]) if args.sanitized else []
        notes = read(os.path.join(out, "notes")).decode(errors="replace")

    for line in notes.splitlines():
        print("note:", line)

    failed = bool(findings)
    for text in findings:
        print(text)
    for name, actual in got.items():
        path = os.path.join(case_dir, "expected." + name)
        expected = read(path, b"0" if name == "status" else b"")
        if name == "status":
            expected = expected.strip()
        if actual == expected:
            continue
        if args.update and not findings:
            with open(path, "wb") as f:
                f.write(actual + (b"\n" if name == "status" else b""))
            print("updated", path)
            continue
        failed = True
        print("--- %s differs\nexpected: %r\nactual:   %r" % (name, expected, actual))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
