#!/usr/bin/env bash
# cpack builds the Debian package from the build directory: no package
# without a maintainer, its control fields and version (project()'s, with
# a Debian revision), a file list equal to `cmake --install --prefix /usr`
# with the package's own changelog.Debian.gz and lintian overrides,
# contents equal to the sources, dependencies (or,
# for a static binary, the C library built in) exactly as the binary's
# linking calls for, a stripped binary that runs, and, when the tools are
# installed, Debian's hardening and package checks.
#   package.sh CPACK BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 source=$3 version=$4

. "$(dirname "$0")/../common.sh"
needs "Debian: dpkg, file, binutils" dpkg dpkg-deb file readelf ar

scratch package

maintainer="Package Tester <tester@example.org>"
# -B keeps cpack's staging area and the package out of the build directory.
# A umask that lets the group write shows whether any mode in the package
# comes from the builder's umask.
package() {
    (cd "$tmp" && umask 0002 && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" "$@") \
        >"$tmp/log" 2>&1
}
# A build configured without LSNET_MAINTAINER makes no package, and says why.
if ! grep -q '^LSNET_MAINTAINER:STRING=.' "$build/CMakeCache.txt"; then
    if package; then
        fail "cpack made a package without a maintainer"
    elif ! grep -q 'the Debian package needs a maintainer' "$tmp/log"; then
        cat "$tmp/log"
        fail "cpack without a maintainer failed, but did not say that the maintainer is missing"
    fi
else
    maintainer=$(sed -n 's/^LSNET_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
fi
rm -rf "$tmp/out"
if ! package -D "CPACK_DEBIAN_PACKAGE_MAINTAINER=$maintainer"; then
    cat "$tmp/log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
deb=$tmp/out/lsnet_$version-1_$(dpkg --print-architecture).deb
if [[ ! -f $deb ]]; then
    cat "$tmp/log"
    echo "FAIL: no $deb; cpack made: $(ls "$tmp/out")"
    exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
declare -A want=(
    [Package]=lsnet
    [Version]=$version-1
    [Section]=admin
    [Priority]=optional
    [Maintainer]=$maintainer
    [Architecture]=$(dpkg --print-architecture)
    [Suggests]=bash-completion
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
    ./usr/bin/lsnet \
    ./usr/share/bash-completion/completions/lsnet \
    ./usr/share/doc/lsnet/README.md \
    ./usr/share/doc/lsnet/changelog.Debian.gz \
    ./usr/share/doc/lsnet/changelog.gz \
    ./usr/share/doc/lsnet/copyright \
    ./usr/share/fish/vendor_completions.d/lsnet.fish \
    ./usr/share/lintian/overrides/lsnet \
    ./usr/share/man/man8/lsnet.8.gz \
    ./usr/share/zsh/vendor-completions/_lsnet | LC_ALL=C sort)
if [[ $files != "$expected" ]]; then
    fail "package file list"
    diff <(echo "$expected") <(echo "$files") || true
fi
# Owned by root, whoever built it.
owners=$(dpkg-deb --contents "$deb" | awk '{ print $2 }' | sort -u)
[[ $owners == root/root ]] || fail "owners in the package: $owners"

dpkg-deb -x "$deb" "$tmp/root"
for pair in \
    usr/share/bash-completion/completions/lsnet:completion/lsnet \
    usr/share/zsh/vendor-completions/_lsnet:completion/_lsnet \
    usr/share/fish/vendor_completions.d/lsnet.fish:completion/lsnet.fish \
    usr/share/doc/lsnet/README.md:README.md; do
    cmp -s "$tmp/root/${pair%%:*}" "$source/${pair#*:}" || fail "${pair%%:*} differs from ${pair#*:}"
done
# The overrides are doc/lintian-overrides with, for a static build, its own.
cmp -s "$tmp/root/usr/share/lintian/overrides/lsnet" "$build/doc/lintian-overrides" ||
    fail "usr/share/lintian/overrides/lsnet differs from $build/doc/lintian-overrides"
# The package's own changelog, in the form of debian/changelog: one entry for
# this revision, signed by the maintainer.
debian_changelog=$(zcat "$tmp/root/usr/share/doc/lsnet/changelog.Debian.gz")
[[ $(head -n 1 <<<"$debian_changelog") == "lsnet ($version-1) unstable; urgency=medium" ]] ||
    fail "changelog.Debian.gz starts: $(head -n 1 <<<"$debian_changelog")"
[[ $(tail -n 1 <<<"$debian_changelog") == " -- $maintainer  "???,\ [0-9][0-9]\ ???\ 20[0-9][0-9]\ [0-9:]*\ +0000 ]] ||
    fail "changelog.Debian.gz ends: $(tail -n 1 <<<"$debian_changelog")"
for pair in usr/share/doc/lsnet/changelog.gz:$source/CHANGELOG.md usr/share/man/man8/lsnet.8.gz:$source/doc/lsnet.8; do
    cmp -s "$tmp/root/${pair%%:*}" <(gzip -9n -c "${pair#*:}") ||
        fail "${pair%%:*} is not gzip -9n of ${pair#*:}"
done
# 0755 for directories and the binary, 0644 for every other file.
modes=$(dpkg-deb --contents "$deb" |
    awk '{ print ($1 ~ /^d/ ? "dir" : $NF ~ /\/bin\/lsnet$/ ? "binary" : "file") " " $1 }' | sort -u)
want_modes=$'binary -rwxr-xr-x\ndir drwxr-xr-x\nfile -rw-r--r--'
[[ $modes == "$want_modes" ]] || fail "modes in the package:"$'\n'"$modes"
# and 0644 for the archive's members, as dpkg-deb writes them.
members=$(ar tv "$deb" | awk '{ print $1 }' | sort -u)
[[ $members == rw-r--r-- ]] || fail "modes of the archive's members: $members"

# A static binary needs no shared library, so dpkg-shlibdeps must add no
# Depends, and the C library in it is named in Built-Using; a dynamic one
# must depend on at least libc6 and carries no Built-Using.
binary=$tmp/root/usr/bin/lsnet
depends=$(field Depends)
built_using=$(field Built-Using)
skipped=""
if ! readelf -l "$binary" | grep -q 'Requesting program interpreter'; then
    [[ -z $depends ]] || fail "static binary, but Depends is '$depends'"
    if command -v dpkg-query >/dev/null; then
        glibc=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' libc6-dev)
        [[ $built_using == "$glibc" ]] || fail "static binary: Built-Using is '$built_using', want '$glibc'"
    fi
else
    [[ -z $built_using ]] || fail "dynamic binary, but Built-Using is '$built_using'"
    if command -v dpkg-shlibdeps >/dev/null; then
        [[ $depends == *libc6* ]] || fail "dynamic binary, but Depends is '$depends'"
    else
        skipped="dynamic binary, and no dpkg-shlibdeps (Debian: dpkg-dev) to find its dependencies"
    fi
fi

# Stripped as Debian strips: no symbols, no compiler version strings.
sections=$(readelf -SW "$binary")
for section in .symtab .comment .note .debug_info; do
    grep -qE "\] ${section//./\\.} " <<<"$sections" && fail "the packaged binary has a $section section"
done

sanitized=0
grep -q '^LSNET_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && sanitized=1
missing=()
# Debian's hardening check over an optimised binary (a sanitizer or debug
# build is not one to ship, and fortification needs the optimiser). Its
# fortify test only sees the calls that the compiler could not prove safe,
# so that the definition is on every compile line is checked too.
optimised=0
grep -qE '^CMAKE_BUILD_TYPE:STRING=(Release|RelWithDebInfo|MinSizeRel)$' "$build/CMakeCache.txt" && optimised=1
# A static binary hides its stack protector from the check (the C library's
# __stack_chk_fail is inside it), so only a dynamic one is checked.
dynamic=0
readelf -l "$binary" | grep -q 'Requesting program interpreter' && dynamic=1
if ((sanitized == 0 && optimised == 1 && dynamic == 1)); then
    if command -v hardening-check >/dev/null; then
        # Each control-flow mark is asked for on its own architecture only:
        # x86's (IBT and SHSTK, from -fcf-protection) and arm64's (BTI and
        # PAC, from -mbranch-protection), both of which the build adds where
        # the compiler has them. Debian 13's hardening-check looks for each
        # on every binary; Debian 12's knows only x86's.
        arch=$(dpkg --print-architecture)
        cfi=()
        [[ $arch == @(amd64|i386|x32) ]] || cfi+=(--nocfprotection)
        options=$(hardening-check --help 2>&1 || true)
        if [[ $arch != arm64 && $options == *--nobranchprotection* ]]; then cfi+=(--nobranchprotection); fi
        if ! hardening-check "${cfi[@]}" "$binary" >"$tmp/hardening"; then
            fail "hardening-check:"
            cat "$tmp/hardening"
        fi
        if [[ $(grep -c '"command"' "$build/compile_commands.json") -ne \
              $(grep '"command"' "$build/compile_commands.json" | grep -c -- '-D_FORTIFY_SOURCE=') ]]; then
            fail "a compile line of $build lacks -D_FORTIFY_SOURCE"
        fi
    else
        missing+=("hardening-check (Debian: devscripts)")
    fi
fi
# Debian's package checker, at its most demanding: no error, no warning.
if command -v lintian >/dev/null; then
    lintian -EviIL +pedantic "$deb" >"$tmp/lintian" 2>&1 || true
    if grep -qE '^[EW]: ' "$tmp/lintian"; then
        fail "lintian reports errors or warnings:"
        grep -E '^[A-Z]: ' "$tmp/lintian"
    fi
else
    missing+=("lintian (Debian: lintian)")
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
if ((${#missing[@]})); then
    echo "SKIPPED: the package is right, but not checked without ${missing[*]}"
    exit 77
fi
echo "package: $(basename "$deb"), fields, files, contents, dependencies, stripping, hardening and lintian as built"
