#!/usr/bin/env bash
# tools/ctest_summary.sh over the JUnit file of a real ctest run: each
# failed test with its output, one line per skipped test with the reason it
# printed, nothing for the others, closing counts that agree with ctest's
# own, and status 0 whatever the tests did.
# The project under test holds one test of every outcome ctest knows.
#   ctest_summary.sh CMAKE CTEST SUMMARY_SCRIPT
set -uo pipefail
cmake=$1 ctest=$2 summary=$3
. "$(dirname "$0")/../common.sh"

scratch summary

mkdir "$tmp/src"
cat >"$tmp/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(outcomes NONE)
enable_testing()
add_test(NAME pass COMMAND sh -c "echo 'SKIPPED: only text, status 0'")
add_test(NAME skip.reason COMMAND sh -c "echo first; echo 'SKIPPED: needs <root> & \"caps\"'; echo 'SKIPPED: a second'; exit 77")
add_test(NAME skip.silent COMMAND sh -c "exit 77")
add_test(NAME skip.regex COMMAND sh -c "echo 'SKIPPED: by its output'")
add_test(NAME fail COMMAND sh -c "echo 'SKIPPED: but failed'; exit 1")
add_test(NAME missing COMMAND /nonexistent/lsnet-test)
add_test(NAME timeout COMMAND sleep 10)
add_test(NAME disabled COMMAND true)
set_tests_properties(skip.reason skip.silent PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(skip.regex PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
set_tests_properties(timeout PROPERTIES TIMEOUT 1)
set_tests_properties(disabled PROPERTIES DISABLED ON)
EOF
if ! "$cmake" -S "$tmp/src" -B "$tmp/build" >"$tmp/configure.log" 2>&1; then
    cat "$tmp/configure.log"
    echo "FAIL: configuring the project of outcomes"
    exit 1
fi

skipped=$'skipped: skip.reason: needs <root> & "caps"\nskipped: skip.silent: no reason given (SKIP_RETURN_CODE=77)\nskipped: skip.regex: by its output'
failures=$'failed: fail\n    SKIPPED: but failed\nfailed: missing (not run: Unable to find executable)\n    Unable to find executable: /nonexistent/lsnet-test\nfailed: timeout'
# WHY, ctest's selection of tests, the failed tests with their output, the
# skipped lines, the counts.
runs=(
    "every outcome" "." "$failures" "$skipped" "1 passed, 3 failed, 3 skipped"
    "passes and skips only" "^(pass|skip)" "" "$skipped" "1 passed, 0 failed, 3 skipped"
    "nothing skipped" "^pass$" "" "" "1 passed, 0 failed, 0 skipped"
)
for ((i = 0; i < ${#runs[@]}; i += 5)); do
    why=${runs[i]} regex=${runs[i + 1]} want_failed=${runs[i + 2]} want_skipped=${runs[i + 3]}
    want_counts=${runs[i + 4]}
    junit=$tmp/junit.xml
    rm -f "$junit"
    (cd "$tmp/build" && "$ctest" -R "$regex" -j 4 --output-junit "$junit") >"$tmp/ctest.out" 2>&1
    if ! out=$(bash "$summary" "$junit" 2>&1); then
        fail "$why: the summary exits non-zero"
    fi
    # Failed tests come first, in ctest's order, each with its output.
    got=$(sed -n '/^skipped: /q; /^[0-9]* passed, /q; p' <<<"$out")
    [[ $got == "$want_failed" ]] || fail "$why: failed tests:"$'\n'"$got"$'\n'"want:"$'\n'"$want_failed"
    got=$(grep '^skipped: ' <<<"$out" | LC_ALL=C sort)
    [[ $got == "$(LC_ALL=C sort <<<"$want_skipped")" ]] ||
        fail "$why: skipped lines:"$'\n'"$got"$'\n'"want:"$'\n'"$want_skipped"
    [[ $(tail -n 1 <<<"$out") == "$want_counts" ]] ||
        fail "$why: the summary ends with '$(tail -n 1 <<<"$out")', want '$want_counts'"
    # The counts agree with ctest's own, where a skipped test counts as passed.
    read -r p f s < <(tail -n 1 <<<"$out" | tr -dc '0-9 \n' | tr -s ' ')
    closing=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' "$tmp/ctest.out")
    [[ $closing == *" $f tests failed out of $((p + f + s))" ]] ||
        fail "$why: $p passed, $f failed, $s skipped, but ctest says '$closing'"
    (($(wc -l <<<"$out") == $(printf '%s\n%s' "$want_failed" "$want_skipped" | grep -c .) + 1)) ||
        fail "$why: more lines than wanted:"$'\n'"$out"
done

# No results (ctest could not start): said, and still status 0.
bash "$summary" "$tmp/none.xml" >"$tmp/none.out" 2>&1 || fail "the summary of no results exits non-zero"
grep -q 'no test results' "$tmp/none.out" || fail "no results: $(cat "$tmp/none.out")"

((failed == 0)) || exit 1
echo "ctest summary: failed tests with their output, skipped tests with their reasons, the counts, status 0, for every outcome"
