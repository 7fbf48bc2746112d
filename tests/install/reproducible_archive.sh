#!/usr/bin/env bash
# Two `git archive` exports of one commit, unpacked in two directories (of
# different lengths), each packaged with `make package` and no
# SOURCE_DATE_EPOCH, one under the umask 022 and the other under 077: the
# two .deb files must be the same bytes, with Debian's modes (0755
# directories and archive members 0644), and lintian must pass both. An
# export has no .git, so its date is the one `git archive` writes into
# cmake/source-date; every date in the package must be that commit's time,
# as it is for a package made in the checkout.
#   reproducible_archive.sh SOURCE_DIR
set -euo pipefail
source=$1

. "$(dirname "$0")/../common.sh"
needs "Debian: git, make, tar, dpkg, dpkg-dev, file, binutils" git make tar dpkg-deb dpkg-shlibdeps file ar
if ! commit=$(git -C "$source" rev-parse --verify HEAD^{commit} 2>&1); then
    echo "SKIPPED: no commit of $source to export: $(head -n 1 <<<"$commit")"
    exit 77
fi
commit_time=$(git -C "$source" log -1 --format=%ct "$commit")

scratch archive

# The make that may run this test passes its job server and flags down;
# the packaging make is a build of its own.
unset MAKEFLAGS MFLAGS MAKELEVEL SOURCE_DATE_EPOCH
export LSNET_MAINTAINER="Reproducible Builder <builder@example.org>"
declare -A umask_of=([$tmp/one]=022 [$tmp/second-export]=077)
for dir in "$tmp/one" "$tmp/second-export"; do
    mkdir "$dir"
    if ! git -C "$source" archive --format=tar "$commit" | tar -x -C "$dir"; then
        echo "FAIL: git archive $commit into $dir"
        exit 1
    fi
    stamp=$(cat "$dir/cmake/source-date")
    if [[ $stamp != "$commit_time" ]]; then
        echo "FAIL: the export's cmake/source-date holds '$stamp', not the commit time $commit_time" \
            "(is it marked export-subst in .gitattributes?)"
        exit 1
    fi
    if ! (umask "${umask_of[$dir]}" && make -C "$dir" package "JOBS=${JOBS:-$(nproc)}") >"$dir.log" 2>&1; then
        cat "$dir.log"
        echo "FAIL: make package in $dir under the umask ${umask_of[$dir]}"
        exit 1
    fi
done

one=$(echo "$tmp"/one/build/package/lsnet_*.deb) two=$(echo "$tmp"/second-export/build/package/lsnet_*.deb)
same_packages "$one" "$two" "two exports of one commit, under the umasks 022 and 077,"

failed=0
# The modes the umask would have narrowed: the archive's members, and every
# directory of the data (its files have theirs from install(); package.sh
# checks them).
members=$(ar tv "$one" | awk '{ print $1 }' | sort -u)
[[ $members == rw-r--r-- ]] || { echo "FAIL: the archive members' modes are $members"; failed=1; }
dirs=$(dpkg-deb -c "$one" | awk '$1 ~ /^d/ { print $1 }' | sort -u)
[[ $dirs == drwxr-xr-x ]] || { echo "FAIL: the directories' modes are $dirs"; failed=1; }
missing=""
if command -v lintian >/dev/null; then
    for deb in "$one" "$two"; do
        lintian -EviIL +pedantic "$deb" >"$tmp/lintian" 2>&1 || true
        if grep -qE '^[EW]: ' "$tmp/lintian"; then
            echo "FAIL: lintian reports errors or warnings on $deb:"
            grep -E '^[A-Z]: ' "$tmp/lintian"
            failed=1
        fi
    done
else
    missing="lintian (Debian: lintian)"
fi
# The archive members and the package's own changelog carry the commit time.
when=$(TZ=UTC date -d "@$commit_time" '+%Y-%m-%d %H:%M')
others=$(TZ=UTC dpkg-deb -c "$one" | awk '{ print $4 " " $5 }' | grep -vxF "$when" || true)
if [[ -n $others ]]; then
    echo "FAIL: the package holds dates other than the commit's ($when UTC):"
    TZ=UTC dpkg-deb -c "$one"
    failed=1
fi
signed=$(dpkg-deb --fsys-tarfile "$one" | tar -xO ./usr/share/doc/lsnet/changelog.Debian.gz | gzip -dc | tail -n 1)
stamp=$(LC_ALL=C TZ=UTC date -d "@$commit_time" '+%a, %d %b %Y %H:%M:%S +0000')
if [[ $signed != *"  $stamp" ]]; then
    echo "FAIL: changelog.Debian.gz is signed '$signed', not at the commit time ($stamp)"
    failed=1
fi

((failed == 0)) || exit 1
if [[ -n $missing ]]; then
    echo "SKIPPED: the packages are the same, but not checked without $missing"
    exit 77
fi
echo "reproducible: two exports of $(git -C "$source" rev-parse --short "$commit") under the umasks" \
    "022 and 077 give the same $(basename "$one"), dated by the commit, lintian clean"
