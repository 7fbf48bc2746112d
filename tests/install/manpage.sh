#!/usr/bin/env bash
# The manual page as installed formats without a single warning (groff,
# man-db and, when it is installed, mandoc's checker), is doc/lsnet.8 byte
# for byte, names in its title line the version of project() and that
# release's date in CHANGELOG.md, shows its sections in order, documents
# every colour variable the program reads, and its example is the real
# output of the worked-example system case.
#   manpage.sh SOURCE_DIR INSTALLED_PAGE_GZ VERSION
set -euo pipefail
source=$1 installed=$2 version=$3

. "$(dirname "$0")/../common.sh"
needs "Debian: groff-base, man-db" groff man

scratch man
export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat
unset MAN_KEEP_FORMATTING

page=$tmp/lsnet.8
gzip -dc "$installed" >"$page"
# The page is installed as it is written, and its title line names
# project()'s version and that release's date in CHANGELOG.md.
cmp -s "$page" "$source/doc/lsnet.8" || fail "the installed page is not doc/lsnet.8"
date=$(sed -n "s/^## ${version//./\\.} — \([0-9-]*\)\$/\1/p" "$source/CHANGELOG.md")
[[ -n $date ]] || fail "CHANGELOG.md has no heading for $version"
title=$(grep -m1 '^\.TH ' "$page")
want_title=".TH LSNET 8 $date \"lsnet $version\" \"System Administration\""
[[ $title == "$want_title" ]] || fail "title line: want '$want_title', got '$title'"

# groff with every warning, and man-db's own pipeline (preprocessors
# included) with its warnings on.
if ! groff -man -ww -z "$page" 2>"$tmp/groff.err" || [[ -s $tmp/groff.err ]]; then
    fail "groff -man -ww warns:"
    cat "$tmp/groff.err"
fi
if ! man --warnings -l "$page" >"$tmp/page" 2>"$tmp/man.err" || [[ -s $tmp/man.err ]]; then
    fail "man --warnings warns:"
    cat "$tmp/man.err"
fi
# mandoc reads the page on its own, and its checker knows the conventions of
# manual pages beyond what the formatter needs (section order, macro use).
mandoc_checked=1
if command -v mandoc >/dev/null; then
    if ! mandoc -Tlint -W all "$page" >"$tmp/mandoc" 2>&1 || [[ -s $tmp/mandoc ]]; then
        fail "mandoc -Tlint:"
        cat "$tmp/mandoc"
    fi
else
    mandoc_checked=0
fi

# Headings are the only lines in capitals that start in the first column.
headings=$(grep -E '^[A-Z][A-Z ]*[A-Z]$' "$tmp/page" || true)
want=$'NAME\nSYNOPSIS\nDESCRIPTION\nOPTIONS\nEXIT STATUS\nENVIRONMENT\nFILES\nDIAGNOSTICS\nNOTES\nEXAMPLES\nSEE ALSO'
if [[ $headings != "$want" ]]; then
    fail "section headings"
    diff <(echo "$want") <(echo "$headings") || true
fi

# A colour variable added to the program without a word here is a gap in
# the manual; the names come from the code that reads them.
mapfile -t vars < <(grep -oE 'envOrEmpty\("[A-Z_]+"\)' "$source/src/terminal/style.cpp" |
    sed -E 's/.*"(.*)".*/\1/')
((${#vars[@]} > 0)) || fail "no environment variable found in src/terminal/style.cpp"
environment=$(sed -n '/^ENVIRONMENT$/,/^FILES$/p' "$tmp/page")
for var in "${vars[@]}"; do
    grep -qE "^       $var( |\$)" <<<"$environment" || fail "ENVIRONMENT lacks an entry for $var"
done

# The example, exactly as the source writes it, against its system case.
shown=$(sed -n '/^\$ sudo lsnet$/,/^\.EE$/p' "$page" | sed '1d;$d')
case_output=$(cat "$source/tests/system/cases/peer-worked-example/expected.stdout")
if [[ -z $shown || $shown != "$case_output" ]]; then
    fail "the example differs from tests/system/cases/peer-worked-example/expected.stdout"
    diff <(echo "$case_output") <(echo "$shown") || true
fi
# and as the reader sees it: the same lines, indented.
grep -qxF '                10.0.0.0/24  dev eth0 src 10.0.0.2' "$tmp/page" ||
    fail "the example's route line is not rendered verbatim"

((failed == 0)) || exit 1
if ((mandoc_checked == 0)); then
    echo "SKIPPED: groff and man are content, but mandoc is not installed (Debian: mandoc)"
    exit 77
fi
echo "manual page: no warnings, headings in order, environment complete, the example real"
