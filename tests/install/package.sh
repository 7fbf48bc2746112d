#!/usr/bin/env bash
# cpack builds the Debian package from the build directory: its control
# fields, a file list equal to `cmake --install --prefix /usr`, contents
# equal to the sources, dependencies exactly as the binary's linking calls
# for, and a packaged binary that runs.
#   package.sh CPACK BUILD_DIR SOURCE_DIR
set -euo pipefail
cpack=$1 build=$2 source=$3

for tool in dpkg dpkg-deb file readelf; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing (Debian: dpkg, file, binutils)"
        exit 77
    fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lsnet-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# -B keeps cpack's staging area and the package out of the build directory.
if ! (cd "$tmp" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") >"$tmp/log" 2>&1; then
    cat "$tmp/log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
deb=$tmp/out/lsnet_0.1.0_$(dpkg --print-architecture).deb
if [[ ! -f $deb ]]; then
    cat "$tmp/log"
    echo "FAIL: no $deb; cpack made: $(ls "$tmp/out")"
    exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
declare -A want=(
    [Package]=lsnet
    [Version]=0.1.0
    [Section]=admin
    [Priority]=optional
    [Maintainer]="lsnet developers <lsnet@example.invalid>"
    [Architecture]=$(dpkg --print-architecture)
)
for name in "${!want[@]}"; do
    got=$(field "$name")
    [[ $got == "${want[$name]}" ]] || fail "$name: want '${want[$name]}', got '$got'"
done
[[ $(field Description) == "report links, veth partners and routes of a network namespace"$'\n'* ]] ||
    fail "Description: $(field Description)"

# Files only (not directories), as the archive lists them.
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | LC_ALL=C sort)
expected=$(printf '%s\n' \
    ./usr/sbin/lsnet \
    ./usr/share/bash-completion/completions/lsnet \
    ./usr/share/doc/lsnet/CHANGELOG.md \
    ./usr/share/doc/lsnet/LICENSE \
    ./usr/share/doc/lsnet/README.md \
    ./usr/share/man/man8/lsnet.8 | LC_ALL=C sort)
if [[ $files != "$expected" ]]; then
    fail "package file list"
    diff <(echo "$expected") <(echo "$files") || true
fi

dpkg-deb -x "$deb" "$tmp/root"
for pair in \
    usr/share/bash-completion/completions/lsnet:completion/lsnet \
    usr/share/doc/lsnet/CHANGELOG.md:CHANGELOG.md \
    usr/share/doc/lsnet/LICENSE:LICENSE \
    usr/share/doc/lsnet/README.md:README.md \
    usr/share/man/man8/lsnet.8:doc/lsnet.8; do
    cmp -s "$tmp/root/${pair%%:*}" "$source/${pair#*:}" || fail "${pair%%:*} differs from ${pair#*:}"
done

# A static binary needs no shared library, so dpkg-shlibdeps must add no
# Depends; a dynamic one (sanitizer build) must depend on at least libc6.
binary=$tmp/root/usr/sbin/lsnet
depends=$(field Depends)
skipped=""
if ! readelf -l "$binary" | grep -q 'Requesting program interpreter'; then
    [[ -z $depends ]] || fail "static binary, but Depends is '$depends'"
elif command -v dpkg-shlibdeps >/dev/null; then
    [[ $depends == *libc6* ]] || fail "dynamic binary, but Depends is '$depends'"
else
    skipped="dynamic binary, and no dpkg-shlibdeps (Debian: dpkg-dev) to find its dependencies"
fi

# The packaged (stripped) binary still runs: help needs no privilege and
# touches no namespace.
if ! "$binary" -h 2>"$tmp/usage" || ! grep -q '^Usage of ' "$tmp/usage"; then
    fail "the packaged binary does not print its usage"
    cat "$tmp/usage"
fi

((failed == 0)) || exit 1
if [[ -n $skipped ]]; then
    echo "SKIPPED: $skipped"
    exit 77
fi
echo "package: $(basename "$deb"), fields, files, contents and dependencies as built"
