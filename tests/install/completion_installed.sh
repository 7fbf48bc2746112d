#!/usr/bin/env bash
# After `cmake --install --prefix /usr/local`, each shell started without
# user configuration finds the completion where it was put: bash through
# bash-completion's loader, zsh through compinit over its default fpath;
# fish reads nothing under /usr/local by itself, and finds it with the line
# that the README gives for it (or in a session whose XDG_DATA_DIRS names
# /usr/local/share). The install goes to a tmpfs over /usr/local in a mount
# namespace of its own, so the host's /usr/local is not touched; last, the
# README's lines that remove the install leave nothing of it but the
# directories a system has without it.
#   completion_installed.sh CMAKE BUILD_DIR README
set -uo pipefail

if [[ ${1-} != --inside ]]; then
    if ((EUID != 0)); then
        echo "SKIPPED: installing under /usr/local in a mount namespace needs root"
        exit 77
    fi
    if ! unshare --mount true 2>/dev/null; then
        echo "SKIPPED: cannot unshare a mount namespace"
        exit 77
    fi
    exec unshare --mount --propagation private bash "$0" --inside "$@"
fi
cmake=$2 build=$3 readme=$4

. "$(dirname "$0")/../common.sh"
scratch installed

mount -t tmpfs lsnet-local /usr/local || exit 1
if ! "$cmake" --install "$build" --prefix /usr/local >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    echo "FAIL: cmake --install --prefix /usr/local"
    exit 1
fi

# Nothing of the caller's: an empty home, and no XDG_DATA_DIRS unless asked.
# The PATH names /usr/local/bin, as a user's does on Debian (/etc/profile,
# login.defs) though the one this runs with may not (a chroot's): fish loads
# a command's completion only once it finds the command.
path=$PATH
[[ :$path: == *:/usr/local/bin:* ]] || path=/usr/local/bin:$path
clean=(env -i "PATH=$path" "HOME=$tmp/home" TERM=dumb)
mkdir "$tmp/home"
missing=()

# bash-completion is what Debian's /etc/bash.bashrc sources; it loads a
# command's completion on first use.
bash_completion=/usr/share/bash-completion/bash_completion
if [[ -f $bash_completion ]]; then
    got=$("${clean[@]}" bash --norc --noprofile -c \
        "source $bash_completion; __load_completion lsnet && complete -p lsnet" 2>&1)
    [[ $got == "complete -F _lsnet lsnet" ]] || fail "bash-completion does not load lsnet's: $got"
else
    missing+=(bash-completion)
fi

if command -v zsh >/dev/null; then
    got=$("${clean[@]}" zsh -f -c 'autoload -Uz compinit; compinit -u -D; print -r -- $_comps[lsnet]' 2>&1)
    [[ $got == _lsnet ]] || fail "zsh's compinit does not find _lsnet: $got"
else
    missing+=(zsh)
fi

# fish --no-config skips fish's own setup of its search paths as well, so
# that is sourced first, as a plain start does before any user file.
if command -v fish >/dev/null; then
    line=$(grep -m1 '^set -a fish_complete_path ' "$readme")
    [[ -n $line ]] || fail "the README gives no 'set -a fish_complete_path' line for fish"
    # complete_fish LINE [NAME=VALUE...]: what fish offers for "lsnet --i"
    # after LINE, in the environment given.
    complete_fish() {
        local line=$1
        shift
        "${clean[@]}" "$@" fish --no-config -c \
            'source $__fish_data_dir/config.fish; eval $argv[1]; complete -C "lsnet --i"' "$line" 2>&1 | cut -f1
    }
    got=$(complete_fish "$line")
    [[ $got == --iface ]] || fail "fish with the README's line '$line': '$got'"
    got=$(complete_fish true XDG_DATA_DIRS=/usr/local/share:/usr/share)
    [[ $got == --iface ]] || fail "fish with XDG_DATA_DIRS naming /usr/local/share: '$got'"
else
    missing+=(fish)
fi

# The README's way to remove the install leaves no file of it, and no
# directory of its own.
mapfile -t remove < <(sed -n '/^To remove a \/usr\/local install/,/^```$/p' "$readme" |
    sed -n 's/^sudo //p' | sed "s|build/release/|$build/|")
if ((${#remove[@]} == 0)); then
    fail "the README gives no lines to remove a /usr/local install"
else
    for command in "${remove[@]}"; do
        bash -c "$command" || fail "'$command' fails"
    done
    left=$(find /usr/local ! -type d)
    [[ -z $left ]] || fail "the README's removal leaves: $left"
    # Of the directories the install made in the empty /usr/local, only
    # those that a Debian system has without lsnet stay (zsh's package
    # makes its own two).
    left=$(cd /usr/local && find . -mindepth 1 -type d | sort |
        grep -vxE '\./(bin|share|share/man|share/zsh|share/zsh/site-functions)' || true)
    [[ -z $left ]] || fail "the README's removal leaves the directories:" $left
fi

((failed == 0)) || exit 1
if ((${#missing[@]})); then
    echo "SKIPPED: the others find it, but ${missing[*]} not installed (Debian: ${missing[*]})"
    exit 77
fi
echo "installed under /usr/local: bash, zsh and fish find the completion (fish with the README's" \
    "line), and the README's removal leaves nothing"
