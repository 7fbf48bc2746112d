#!/usr/bin/env bash
# The manual names every line that lsnet can write on standard error, and
# the two that end a run early on standard output, piece by piece as the
# code writes them: a line added to the code without a word in lsnet(8)
# fails here. The pieces are the string literals of
#   - src/main.cpp and src/report/outcome.cpp, which write standard error's
#     lines (every literal there is a piece of one);
#   - src/cli/*.cpp: the command-line errors and the usage text;
#   - src/report/*.cpp where they name what a report lacks (the lines that
#     tell the outcome of a failure, or build its text) and where the run
#     prints an early end.
# Each piece, cut at its line ends and tabs and with its outer blanks
# trimmed, must appear in the page as man shows it, blanks squeezed.
#   manual_diagnostics.sh SOURCE_DIR
set -uo pipefail
source=$1

. "$(dirname "$0")/../common.sh"
needs "Debian: groff-base, man-db" groff man

scratch manual-diagnostics
export LC_ALL=C.UTF-8 MANWIDTH=1000 MANPAGER=cat PAGER=cat
unset MAN_KEEP_FORMATTING

# The page on one line, blanks squeezed and the typographic dashes and
# quotes that a formatter may set back to ASCII.
man -l "$source/doc/lsnet.8" 2>/dev/null | sed -e 's/\xe2\x80\x90/-/g' -e 's/\xe2\x88\x92/-/g' \
    -e "s/\xe2\x80\x99/'/g" | tr -s ' \t\n' '   ' >"$tmp/page"
[[ -s $tmp/page ]] || fail "man shows nothing of doc/lsnet.8"

# literals FILE [PATTERN]: the string literals of FILE's code (no include,
# no comment), on the lines matching PATTERN when one is given.
literals() {
    grep -v '^[[:space:]]*#' "$1" | sed -E 's#(^|[[:space:]])//.*$##' | grep -E -- "${2:-.}" |
        grep -oE '"([^"\\]|\\.)*"' | sed -E 's/^"//; s/"$//'
}

# The code's literals, one a line.
{
    literals "$source/src/main.cpp"
    literals "$source/src/report/outcome.cpp"
    for file in "$source"/src/cli/*.cpp; do literals "$file"; done
    for file in "$source"/src/report/*.cpp; do
        literals "$file" 'leftOut\(|shown\(|whereText|"partner of |" in namespace |Error getting|Error listing'
    done
} >"$tmp/literals"
[[ -s $tmp/literals ]] || fail "no string literal found in src/main.cpp, src/report/ or src/cli/"

checked=0
while IFS= read -r literal; do
    # \n and \t cut a literal into pieces; a piece without a letter (": ",
    # "; ") is punctuation that every line has.
    while IFS= read -r piece; do
        piece=$(tr -s ' ' <<<"$piece" | sed -E 's/^ +//; s/ +$//')
        [[ $piece == *[[:alpha:]]* ]] || continue
        checked=$((checked + 1))
        grep -qF -- "$piece" "$tmp/page" || fail "lsnet(8) does not name '$piece' (from \"$literal\")"
    done < <(sed -e 's/\\n/\n/g' -e 's/\\t/\n/g' <<<"$literal")
done <"$tmp/literals"
((checked > 0)) || fail "no piece of a line found to check"

((failed == 0)) || exit 1
echo "manual diagnostics: lsnet(8) names each of the $checked pieces of the lines the code writes"
