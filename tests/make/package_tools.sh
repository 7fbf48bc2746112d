#!/usr/bin/env bash
# `make package` checks every tool that packaging runs before it configures
# or builds anything, and names each one that is missing with its Debian
# package in one line. Each case runs the Makefile and its list of packages
# (tools/packages, which names the tools) alone in an empty directory, with
# a PATH of every command there is but the ones taken away, so that a step
# that ran by mistake leaves a trace instead of building.
#   package_tools.sh MAKEFILE
set -uo pipefail
makefile=$1

. "$(dirname "$0")/../common.sh"
needs "Debian: make" make

scratch package-tools
mkdir -p "$tmp/work/tools"
cp "$makefile" "$tmp/work/Makefile"
cp "$(dirname "$makefile")/tools/packages" "$tmp/work/tools/"

# $tmp/bin: links to every command on PATH, the first of each name as
# PATH finds it. A case takes tools away into $tmp/away and puts them back.
mkdir "$tmp/bin" "$tmp/away"
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    [[ -d $dir ]] && find "$dir" -maxdepth 1 \( -type f -o -type l \) -perm -u+x \
        -exec ln -s -t "$tmp/bin" {} + 2>/dev/null
done

# package TOOL...: make package with the tools taken away, and its outputs
# in $tmp/out and $tmp/err.
package() {
    local tool
    for tool in "$@"; do mv "$tmp/bin/$tool" "$tmp/away/"; done
    (cd "$tmp/work" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$tmp/bin" \
        LSNET_MAINTAINER="Ann Lee <ann@example.org>" make package) >"$tmp/out" 2>"$tmp/err"
    local status=$?
    for tool in "$@"; do mv "$tmp/away/$tool" "$tmp/bin/"; done
    return $status
}

# WHY | the tools taken away | what the one line of standard error names
cases=(
    "no dpkg-shlibdeps|dpkg-shlibdeps|dpkg-shlibdeps (Debian: dpkg-dev)"
    "no file|file|file (Debian: file)"
    "no dpkg|dpkg|dpkg (Debian: dpkg)"
    "no strip|strip|strip (Debian: binutils)"
    "two missing|dpkg-shlibdeps file|dpkg-shlibdeps (Debian: dpkg-dev), file (Debian: file)"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r why tools want <<<"$entry"
    read -ra tools <<<"$tools"
    package "${tools[@]}"
    status=$?
    ((status != 0)) || fail "$why: make package succeeded"
    [[ -s $tmp/out ]] && fail "$why: make package ran something: $(cat "$tmp/out")"
    [[ -e $tmp/work/build ]] && fail "$why: make package made build/"
    [[ $(head -n 1 "$tmp/err") == "lsnet: the Debian package needs tools that are not installed: $want" ]] ||
        fail "$why: want the line naming $want; standard error:"$'\n'"$(cat "$tmp/err")"
done

# With every tool there the check is passed and the package's build starts
# (and fails here, in a directory without the sources).
package
grep -q 'not installed' "$tmp/err" && fail "every tool there, and still: $(cat "$tmp/err")"
grep -q '^cmake --preset package ' "$tmp/out" || fail "every tool there, but cmake did not start: $(cat "$tmp/out")"

((failed == 0)) || exit 1
echo "package tools: each missing tool named with its Debian package, before anything is built"
