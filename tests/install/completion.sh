#!/usr/bin/env bash
# The bash completion, in a network namespace of its own whose links are
# lo, eth0 (ifb) and the veth pair veth0/peer0: first called the way bash
# calls it, with COMP_WORDS split as bash splits them, then through a real
# interactive bash on a pseudo-terminal, so that readline does the splitting.
#   completion.sh COMPLETION_FILE
set -uo pipefail

if [[ ${1-} != --inside ]]; then
    completion=$(realpath "$1")
    if ((EUID != 0)); then
        echo "SKIPPED: the completion fixture needs root"
        exit 77
    fi
    if ! unshare --mount --net true 2>/dev/null; then
        echo "SKIPPED: cannot unshare mount and network namespaces"
        exit 77
    fi
    exec unshare --mount --net --propagation private bash "$0" --inside "$completion"
fi
completion=$2

# Private /run and /run/netns keep the host's named namespaces out of
# sight; sysfs mounted afresh lists this namespace's links, not the host's.
set -e
mount -t tmpfs lsnet-run /run
mkdir /run/netns
mount -t tmpfs lsnet-netns /run/netns
mount -t sysfs lsnet-sys /sys
ip link add eth0 type ifb
ip link add veth0 type veth peer name peer0
set +e

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lsnet-completion.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# shellcheck source=/dev/null
source "$completion"

failed=0
default_breaks=$' \t\n"\'@><=;|&(:'
breaks=$default_breaks

# check WANT LINE WORD...: the words are COMP_WORDS, the last one being
# completed; a "|" in LINE marks the cursor, which otherwise ends the line.
check() {
    local want=$1 line=$2
    shift 2
    local point=${#line}
    if [[ $line == *"|"* ]]; then
        point=${line%%|*}
        point=${#point}
        line=${line/|/}
    fi
    COMP_WORDBREAKS=$breaks
    COMP_LINE=$line
    COMP_POINT=$point
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _lsnet
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line' (words: $*): want [$want], got [$got]"
        failed=1
    fi
}

all="eth0 lo peer0 veth0"
options="--h --help --iface -h -help -iface"

# Link names after the option, in all four forms.
check "veth0" "lsnet -iface v" lsnet -iface v
check "$all" "lsnet -iface " lsnet -iface ""
check "eth0" "lsnet --iface=e" lsnet --iface = e
check "$all" "lsnet -iface=" lsnet -iface =
check "veth0" "lsnet -iface eth0 --iface=v" lsnet -iface eth0 --iface = v
check "veth0" "lsnet -iface v|eth" lsnet -iface veth
# The value of -iface is the next word whatever it looks like.
check "" "lsnet -iface -" lsnet -iface -
check "$options" "lsnet -iface -- -" lsnet -iface -- -
# Option names after a dash, also after a complete option.
check "$options" "lsnet -" lsnet -
check "--iface" "lsnet --i" lsnet --i
check "$options" "lsnet -iface lo -" lsnet -iface lo -
check "$options" "lsnet -iface=lo -" lsnet -iface = lo -
# Nothing where the command reads nothing: no operands, and nothing after
# the end of the options.
check "" "lsnet " lsnet ""
check "" "lsnet -- -" lsnet -- -
check "" "lsnet - -" lsnet - -
check "" "lsnet eth0 -" lsnet eth0 -
check "" "lsnet -iface lo extra --iface=" lsnet -iface lo extra --iface =
# Without "=" among the word breaks the option and its value are one word,
# and so is every reply.
breaks=${default_breaks//=/}
check "--iface=eth0" "lsnet --iface=e" lsnet --iface=e
check "-iface=eth0 -iface=lo -iface=peer0 -iface=veth0" "lsnet -iface=" lsnet -iface=

# Readline itself: each line is completed with a tab and run; lsnet is a
# function here that shows the words it was given.
python3 - "$completion" "$tmp" <<'EOF' || failed=1
import os, pty, select, sys, time

completion, home = sys.argv[1], sys.argv[2]
script = (
    "source '%s'\n"
    "lsnet() { printf '<%%s>' \"$@\"; echo; }\n"
    "lsnet --iface=e\t\n"
    "lsnet -iface v\t\n"
    "lsnet -iface=l\t\n"
    "exit\n"
) % completion
env = {"PATH": os.environ["PATH"], "HOME": home, "TERM": "dumb", "INPUTRC": "/dev/null", "PS1": "$ "}
pid, fd = pty.fork()
if pid == 0:
    os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)
os.write(fd, script.encode())
out = b""
deadline = time.monotonic() + 20
while time.monotonic() < deadline:
    ready, _, _ = select.select([fd], [], [], 0.5)
    if not ready:
        continue
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    out += chunk
os.waitpid(pid, 0)
failed = False
for want in (b"<--iface=eth0>", b"<-iface><veth0>", b"<-iface=lo>"):
    if want not in out:
        print("FAIL: interactive bash did not print %s" % want.decode())
        failed = True
if failed:
    print("terminal output: %r" % out)
sys.exit(1 if failed else 0)
EOF

((failed == 0)) && echo "completion: link names after -iface in every form, option names after a dash, nothing past the options"
exit "$failed"
