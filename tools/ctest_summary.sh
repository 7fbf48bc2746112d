#!/usr/bin/env bash
# Says after a ctest run what a reader of the run wants and ctest spreads
# over its whole output: each failed test with its output,
#   failed: system.loopback
#       --- stdout differs
# each skipped test with the reason it gave (the first "SKIPPED: " line of
# its output),
#   skipped: system.loopback: system cases need root
# and last the counts, a skipped test counted as skipped only:
#   38 passed, 0 failed, 2 skipped
# Reads the JUnit file of `ctest --output-junit`; changes no status: it
# exits 0 whatever the tests did, and the caller keeps ctest's.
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
    else if (status == "notrun" && skip != "") {
      skipped++
      skips = skips sprintf("skipped: %s: %s\n", name, (reason != "" ? reason : "no reason given (" skip ")"))
    } else if (status == "fail" || status == "notrun") {
      failed++
      fails = fails "failed: " name (status == "notrun" ? " (not run: " why ")" : "") "\n" output
    }
    name = ""
  }
  /^[ \t]*<testcase / {
    finish()
    name = attr($0, "name"); status = attr($0, "status")
    skip = ""; why = ""; reason = ""; output = ""; inout = 0
    next
  }
  /^[ \t]*<skipped message=/ {
    m = attr($0, "message")
    if (m ~ /^SKIP_(RETURN_CODE|REGULAR_EXPRESSION)/) skip = m
    else why = m
    next
  }
  {
    line = $0
    if (sub(/^[ \t]*<system-out>/, "", line)) inout = 1
    if (!inout) next
    if (sub(/<\/system-out>.*/, "", line)) inout = 0
    line = unescape(line)
    if (reason == "" && line ~ /^SKIPPED: /) reason = substr(line, 10)
    # Indented, to set the output of a failed test off from the lines
    # around it. The end tag has a line of its own after a last newline.
    if (line != "") output = output "    " line "\n"
    else if (inout) output = output "\n"
  }
  END {
    finish()
    printf "%s%s", fails, skips
    printf "%d passed, %d failed, %d skipped\n", passed, failed, skipped
  }
' "$junit"
exit 0
