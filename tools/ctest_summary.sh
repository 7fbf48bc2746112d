#!/usr/bin/env bash
# Says after a ctest run what ctest only says under -V: one line per skipped
# test with the reason it gave (the first "SKIPPED: " line of its output),
#   skipped: system.loopback: system cases need root
# then ctest's own closing line again ("100% tests passed, 0 tests failed
# out of 40"), so that the run still ends with it. Reads the JUnit file of
# `ctest --output-junit`; changes no status: it exits 0 whatever the tests
# did, and the caller keeps ctest's.
#   tools/ctest_summary.sh JUNIT_XML
set -uo pipefail
junit=$1

if [[ ! -s $junit ]]; then
  echo "ctest_summary: no test results in $junit"
  exit 0
fi

# CTest writes each element on a line of its own and the output of a test
# between <system-out> and </system-out>, escaped. A test is skipped when
# ctest marks it notrun for its skip code or skip expression; any other
# notrun (a missing executable, a failed fixture) counts as failed, as in
# ctest's own count. Disabled tests count nowhere.
awk '
  function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
    return s
  }
  function attr(line, key,    rest) {
    if (!match(line, key "=\"[^\"]*\"")) return ""
    rest = substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3)
    return unescape(rest)
  }
  function finish() {
    if (name == "") return
    if (status == "run") passed++
    else if (status == "fail") failed++
    else if (status == "notrun" && skip != "") {
      passed++
      printf "skipped: %s: %s\n", name, (reason != "" ? reason : "no reason given (" skip ")")
    } else if (status == "notrun") failed++
    name = ""
  }
  /^[ \t]*<testcase / {
    finish()
    name = attr($0, "name"); status = attr($0, "status"); skip = ""; reason = ""; inout = 0
    next
  }
  /^[ \t]*<skipped message=/ {
    m = attr($0, "message")
    if (m ~ /^SKIP_(RETURN_CODE|REGULAR_EXPRESSION)/) skip = m
    next
  }
  {
    line = $0
    if (sub(/^[ \t]*<system-out>/, "", line)) inout = 1
    if (!inout) next
    if (sub(/<\/system-out>.*/, "", line)) inout = 0
    line = unescape(line)
    if (reason == "" && line ~ /^SKIPPED: /) reason = substr(line, 10)
  }
  END {
    finish()
    total = passed + failed
    if (total == 0) { print "No tests were found!!!"; exit }
    # As ctest rounds it: never 100 % while a test failed.
    percent = passed * 100 / total
    if (failed > 0 && percent > 99) percent = 99
    printf "%d%% tests passed, %d tests failed out of %d\n", int(percent + 0.5), failed, total
  }
' "$junit"
exit 0
