#!/usr/bin/env bash
# cmake --install into a staging root lays down exactly the shipped files,
# with their modes and contents, and all of them below the chosen prefix.
#   install_files.sh CMAKE BUILD_DIR SOURCE_DIR LSNET_BINARY
set -euo pipefail
cmake=$1 build=$2 source=$3 binary=$4

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lsnet-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# Expected "mode path" lines for a prefix, and the source each file is a copy of.
expected_files() {
    local p=${1#/}
    printf '%s\n' \
        "755 $p/sbin/lsnet" \
        "644 $p/share/bash-completion/completions/lsnet" \
        "644 $p/share/doc/lsnet/CHANGELOG.md" \
        "644 $p/share/doc/lsnet/LICENSE" \
        "644 $p/share/doc/lsnet/README.md" \
        "644 $p/share/man/man8/lsnet.8"
}
declare -A origin=(
    [sbin/lsnet]=$binary
    [share/bash-completion/completions/lsnet]=$source/completion/lsnet
    [share/doc/lsnet/CHANGELOG.md]=$source/CHANGELOG.md
    [share/doc/lsnet/LICENSE]=$source/LICENSE
    [share/doc/lsnet/README.md]=$source/README.md
    [share/man/man8/lsnet.8]=$source/doc/lsnet.8
)

# /usr is what a distribution uses; /opt/lsnet shows that nothing, the
# completion included, escapes a prefix that is not the system's.
for prefix in /usr /opt/lsnet; do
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
    for rel in "${!origin[@]}"; do
        cmp -s "${origin[$rel]}" "$root$prefix/$rel" || fail "$prefix/$rel differs from ${origin[$rel]}"
    done
done

((failed == 0)) && echo "install: exact file list, modes and contents for /usr and /opt/lsnet"
exit "$failed"
