#!/usr/bin/env bash
# The manual's title line is written in doc/lsnet.8 itself, and configuring
# stops, showing the line it wants, unless it names project()'s version and
# the date of CHANGELOG.md's newest release, itself of that version. Each
# case configures a copy of the tree with one of the three places changed
# (or all of them, as a release changes them).
#   manual_title.sh CMAKE SOURCE_DIR VERSION
set -uo pipefail
cmake=$1 source=$2 version=$3

. "$(dirname "$0")/../common.sh"

scratch title

date=$(sed -n "s/^## ${version//./\\.} — \([0-9-]*\)\$/\1/p" "$source/CHANGELOG.md" | head -n 1)
title=".TH LSNET 8 $date \"lsnet $version\" \"System Administration\""
if [[ $(grep -m1 '^\.TH ' "$source/doc/lsnet.8") != "$title" ]]; then
    echo "FAIL: the title line of doc/lsnet.8 is not '$title'"
    exit 1
fi

# set_title LINE: the copy's title line.
set_title() {
    sed -i "s|^\\.TH .*|$1|" "$tree/doc/lsnet.8"
}
set_version() {
    sed -i -E "s/^project\\(lsnet VERSION [0-9.]+ /project(lsnet VERSION $1 /" "$tree/CMakeLists.txt"
}
add_release() {
    sed -i "0,/^## /s//## $1 — $2\\n\\n- A release.\\n\\n&/" "$tree/CHANGELOG.md"
}

# WHY | what is changed in the copy | "" to configure, else a text of the
# error (CMake wraps its lines: spaces and line ends are compared as one space)
cases=(
    "the tree as it is|:|"
    "another version in the page|set_title '.TH LSNET 8 $date \"lsnet 9.9.9\" \"System Administration\"'|the title line of doc/lsnet.8 is"
    "another date in the page|set_title '.TH LSNET 8 1999-01-01 \"lsnet $version\" \"System Administration\"'|$title"
    "the page left for configuring to fill in|set_title '.TH LSNET 8 @LSNET_RELEASE_DATE@ \"lsnet @PROJECT_VERSION@\" \"System Administration\"'|$title"
    "a release in CHANGELOG.md only|add_release 9.9.9 2099-01-01|the newest release in CHANGELOG.md is 9.9.9, but project() says $version"
    "project() raised, the page and CHANGELOG.md not|set_version 9.9.9|the newest release in CHANGELOG.md is $version, but project() says 9.9.9"
    "a release in all three places|set_version 9.9.9; add_release 9.9.9 2099-01-01; set_title '.TH LSNET 8 2099-01-01 \"lsnet 9.9.9\" \"System Administration\"'|"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r why change want <<<"$entry"
    tree=$tmp/tree build=$tmp/build
    rm -rf "$tree" "$build"
    mkdir "$tree"
    cp -r "$source"/{CMakeLists.txt,cmake,src,doc,completion,CHANGELOG.md,LICENSE,README.md} "$tree/"
    eval "$change"
    "$cmake" -S "$tree" -B "$build" -DBUILD_TESTING=OFF -DLSNET_LTO=OFF >"$tmp/log" 2>&1
    status=$?
    if [[ -z $want ]]; then
        ((status == 0)) || fail "$why: configuring fails:"$'\n'"$(cat "$tmp/log")"
    elif ((status == 0)); then
        fail "$why: configuring succeeds"
    elif [[ $(tr -s ' \n' '  ' <"$tmp/log") != *"$want"* ]]; then
        fail "$why: the error does not say '$want':"$'\n'"$(cat "$tmp/log")"
    fi
done

((failed == 0)) || exit 1
echo "manual title: doc/lsnet.8 names $version of $date; configuring stops when the page," \
    "project() or CHANGELOG.md is left behind"
