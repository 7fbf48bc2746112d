#!/usr/bin/env bash
# CHANGELOG.md is in step with project(), the one place of the version: its
# first heading is the release of that version with its date, so that a
# package named after a version never ships changes listed as to come. Each
# heading is a release "## X.Y.Z — YYYY-MM-DD", newest first: versions
# falling, dates not rising.
#   changelog.sh CHANGELOG VERSION
set -euo pipefail
changelog=$1 version=$2
. "$(dirname "$0")/../common.sh"

mapfile -t headings < <(grep '^## ' "$changelog")
if ((${#headings[@]} == 0)); then
    echo "FAIL: $changelog has no release heading"
    exit 1
fi
if [[ ${headings[0]} != "## $version — "* ]]; then
    fail "the newest heading of $changelog is '${headings[0]}', but project() says $version:" \
        "name the release ('## $version — YYYY-MM-DD') or change the version in CMakeLists.txt"
fi

previous_version="" previous_date=""
for heading in "${headings[@]}"; do
    if [[ ! $heading =~ ^'## '([0-9]+(\.[0-9]+)*)' — '([0-9]{4}-[0-9]{2}-[0-9]{2})$ ]]; then
        fail "'$heading' is not a release heading '## X.Y.Z — YYYY-MM-DD'"
        continue
    fi
    v=${BASH_REMATCH[1]} d=${BASH_REMATCH[3]}
    [[ $(date -u -d "$d" +%F 2>/dev/null) == "$d" ]] || fail "'$heading': $d is no date"
    if [[ -n $previous_version ]]; then
        # sort -V puts the lower version first; the newer must come first here.
        if [[ $v == "$previous_version" ||
              $(printf '%s\n' "$v" "$previous_version" | sort -V | head -n 1) != "$v" ]]; then
            fail "'$heading' comes after $previous_version, which is not newer"
        fi
        [[ ! $d > $previous_date ]] || fail "'$heading' is dated after $previous_version ($previous_date)"
    fi
    previous_version=$v previous_date=$d
done

((failed == 0)) || exit 1
echo "changelog: newest release ${headings[0]#'## '} is project()'s version; releases in order"
