#!/usr/bin/env bash
# The bash, zsh and fish completions, in a network namespace of its own
# whose links are lo, eth0 (ifb) and the veth pair veth0/peer0. The bash one
# is first called the way bash calls it, with COMP_WORDS split as bash
# splits them; bash and zsh then complete typed lines on a pseudo-terminal,
# so that their own line editors do the splitting; fish answers
# `complete -C` for a table of lines. A shell that is not installed is
# left out, and the test then reports itself skipped, naming it.
#   completion.sh COMPLETION_DIR PYTHON
set -uo pipefail

if [[ ${1-} != --inside ]]; then
    dir=$(realpath "$1")
    python=$2
    if ((EUID != 0)); then
        echo "SKIPPED: the completion fixture needs root"
        exit 77
    fi
    if ! unshare --mount --net true 2>/dev/null; then
        echo "SKIPPED: cannot unshare mount and network namespaces"
        exit 77
    fi
    exec unshare --mount --net --propagation private bash "$0" --inside "$dir" "$python"
fi
dir=$2 python=$3
completion=$dir/lsnet
pty_shell=$(dirname "$(realpath "$0")")/pty_shell.py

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
env=(env -i "PATH=$PATH" "HOME=$tmp" TERM=dumb INPUTRC=/dev/null "PS1=$ ")
printf '%s\n' "source '$completion'" "lsnet() { printf '<%s>' \"\$@\"; echo; }" \
    $'lsnet --iface=e\t' $'lsnet -iface v\t' $'lsnet -iface=l\t' exit |
    "${env[@]}" "$python" "$pty_shell" --want "<--iface=eth0>" --want "<-iface><veth0>" \
        --want "<-iface=lo>" -- bash --norc --noprofile -i || failed=1

missing=()
# zsh finds _lsnet through its fpath, as it finds it in vendor-completions.
if command -v zsh >/dev/null; then
    printf '%s\n' "fpath=('$dir' \$fpath)" "autoload -Uz compinit; compinit -u -D" \
        "lsnet() { printf '<%s>' \"\$@\"; echo; }" \
        $'lsnet --iface=e\t' $'lsnet -iface v\t' $'lsnet -iface=l\t' $'lsnet --iface p\t' \
        $'lsnet --i\t' $'lsnet -iface lo -he\t' $'lsnet -iface -he\t' $'lsnet eth0 -he\t' \
        $'lsnet -- -he\t' exit |
        "${env[@]}" "$python" "$pty_shell" --want "<--iface=eth0>" --want "<-iface><veth0>" \
            --want "<-iface=lo>" --want "<--iface><peer0>" --want $'<--iface>\r' \
            --want "<-iface><lo><-help>" --want "<-iface><-he>" --want "<eth0><-he>" \
            --want "<--><-he>" -- zsh -f -i || failed=1
else
    missing+=(zsh)
fi

# fish: LINE WANT, the completions of LINE (first column) sorted and joined.
fish_table=(
    "lsnet -iface v" "veth0"
    "lsnet -iface " "$all"
    "lsnet --iface=e" "--iface=eth0"
    "lsnet -iface=" "-iface=eth0 -iface=lo -iface=peer0 -iface=veth0"
    "lsnet -iface eth0 --iface=v" "--iface=veth0"
    "lsnet -iface -" ""
    "lsnet -iface -- -" "$options"
    "lsnet -" "$options"
    "lsnet --i" "--iface"
    "lsnet -iface lo -" "$options"
    "lsnet " ""
    "lsnet -- -" ""
    "lsnet - -" ""
    "lsnet eth0 -" ""
    "lsnet -iface lo extra --iface=" ""
)
if command -v fish >/dev/null; then
    for ((i = 0; i < ${#fish_table[@]}; i += 2)); do
        line=${fish_table[i]} want=${fish_table[i + 1]}
        got=$(HOME=$tmp fish --no-config -c 'source $argv[1]; complete -C $argv[2]' \
            "$dir/lsnet.fish" "$line" | cut -f1 | LC_ALL=C sort | paste -sd ' ')
        if [[ $got != "$want" ]]; then
            echo "FAIL: fish '$line': want [$want], got [$got]"
            failed=1
        fi
    done
else
    missing+=(fish)
fi

((failed == 0)) || exit 1
if ((${#missing[@]})); then
    echo "SKIPPED: bash passed, but ${missing[*]} not installed (Debian: ${missing[*]})"
    exit 77
fi
echo "completion: bash, zsh and fish complete link names after -iface in every form," \
    "option names after a dash, nothing past the options"
exit 0
