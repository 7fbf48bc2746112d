#!/usr/bin/env bash
# cmake --install into a staging root lays down exactly the shipped files,
# with their modes and contents, and all of them below the chosen prefix;
# the compressed ones as `gzip -9n` makes them, the copyright file in
# Debian's machine-readable format with the licence of LICENSE, and the zsh
# completion in a directory of zsh's own fpath for /usr and /usr/local.
#   install_files.sh CMAKE BUILD_DIR SOURCE_DIR LSNET_BINARY
set -euo pipefail
cmake=$1 build=$2 source=$3 binary=$4
. "$(dirname "$0")/../common.sh"

scratch install

# zsh reads vendor-completions under /usr, where Debian's zsh package
# puts it, and site-functions under every other prefix.
zsh_dir() {
    if [[ $1 == /usr ]]; then echo share/zsh/vendor-completions; else echo share/zsh/site-functions; fi
}

# Expected "mode path" lines for a prefix, and the source each file is a
# copy of. The overrides of Debian's package checker are the package's
# alone (package.sh), not part of an install.
expected_files() {
    local p=${1#/}
    printf '%s\n' \
        "755 $p/bin/lsnet" \
        "644 $p/share/bash-completion/completions/lsnet" \
        "644 $p/$(zsh_dir "$1")/_lsnet" \
        "644 $p/share/fish/vendor_completions.d/lsnet.fish" \
        "644 $p/share/doc/lsnet/README.md" \
        "644 $p/share/doc/lsnet/changelog.gz" \
        "644 $p/share/doc/lsnet/copyright" \
        "644 $p/share/man/man8/lsnet.8.gz"
}
# Installed file -> the source it is a copy of (.gz: once uncompressed).
declare -A origin=(
    [bin/lsnet]=$binary
    [share/bash-completion/completions/lsnet]=$source/completion/lsnet
    [share/fish/vendor_completions.d/lsnet.fish]=$source/completion/lsnet.fish
    [share/doc/lsnet/README.md]=$source/README.md
    [share/doc/lsnet/changelog.gz]=$source/CHANGELOG.md
    [share/man/man8/lsnet.8.gz]=$source/doc/lsnet.8
)

# gzip -9n: no file name (flag bit 3) and no time (bytes 4 to 7) in the
# header, and the best compression, as gzip -9n itself gives it.
check_gzip() {
    local file=$1 source=$2
    local header
    header=$(od -An -tu1 -N8 "$file" | tr -s ' ')
    [[ $header == " 31 139 8 0 0 0 0 0" ]] || fail "$file: gzip header [$header] carries a name or time"
    cmp -s "$file" <(gzip -9n -c "$source") || fail "$file is not gzip -9n of $source"
}

# Format header, one Files paragraph, and the licence text of LICENSE below
# the title and copyright lines, each line indented, blank lines as " .".
check_copyright() {
    local file=$1
    local want
    want=$(printf '%s\n' \
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
        "Upstream-Name: lsnet" "" "Files: *" \
        "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "License: Expat"
        sed '1,/^Copyright/d' "$source/LICENSE" | sed '/./,$!d' | sed 's/^$/./; s/^/ /')
    if [[ $(cat "$file") != "$want" ]]; then
        fail "$file is not the machine-readable copyright of LICENSE"
        diff <(echo "$want") "$file" || true
    fi
}

# zsh's own list of directories it loads functions from, when it is installed.
fpath=()
if command -v zsh >/dev/null; then
    mapfile -t fpath < <(zsh -f -c 'print -l $fpath')
fi
on_fpath() {
    local dir
    for dir in "${fpath[@]}"; do [[ $dir == "$1" ]] && return 0; done
    return 1
}

# /usr is what a distribution uses, /usr/local what an administrator's own
# install uses; /opt/lsnet shows that nothing, the completion included,
# escapes a prefix that is not the system's.
for prefix in /usr /usr/local /opt/lsnet; do
    root=$tmp/root${prefix//\//_}
    if ! DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1; then
        cat "$tmp/log"
        fail "cmake --install --prefix $prefix"
        continue
    fi
    # Everything but directories: a stray symlink or extra file shows up too.
    actual=$(cd "$root" && find . ! -type d -printf '%m %P\n' | LC_ALL=C sort)
    expected=$(expected_files "$prefix" | LC_ALL=C sort)
    if [[ $actual != "$expected" ]]; then
        fail "files under prefix $prefix"
        diff <(echo "$expected") <(echo "$actual") || true
        continue
    fi
    zsh_file=$(zsh_dir "$prefix")/_lsnet
    cmp -s "$source/completion/_lsnet" "$root$prefix/$zsh_file" || fail "$prefix/$zsh_file differs from completion/_lsnet"
    # Under the prefixes that zsh knows, the completion lies where it looks.
    if [[ $prefix != /opt/* ]] && ((${#fpath[@]})) && ! on_fpath "$prefix/${zsh_file%/*}"; then
        fail "$prefix/$zsh_file is in no directory of zsh's fpath: ${fpath[*]}"
    fi
    for rel in "${!origin[@]}"; do
        if [[ $rel == *.gz ]]; then
            check_gzip "$root$prefix/$rel" "${origin[$rel]}"
        else
            cmp -s "${origin[$rel]}" "$root$prefix/$rel" || fail "$prefix/$rel differs from ${origin[$rel]}"
        fi
    done
    check_copyright "$root$prefix/share/doc/lsnet/copyright"
done

((failed == 0)) || exit 1
if ((${#fpath[@]} == 0)); then
    echo "SKIPPED: the files are right, but without zsh (Debian: zsh) its fpath is not checked"
    exit 77
fi
echo "install: exact file list, modes and contents, compressed and copyright files for /usr," \
    "/usr/local and /opt/lsnet, the zsh completion on zsh's fpath"
