#!/usr/bin/env bash
# The whole check of `make test`, in five stages: the release build, static
# analysis (tools/lint.sh), the fuzzers (fuzz/run.sh), the whole suite
# under the sanitizers, and the release suite. What each stage prints goes
# to its log under build/check/; the terminal gets a line as a stage starts
# and as it ends, with its time, and between them a line of progress at
# least every 10 s. It shows a stage's output only when the stage fails,
# and of a suite only the output of the tests that failed. It ends with a
# summary: each stage's result, every skipped test with its reason, and
# last the line
#   N passed, N failed, N skipped
# over the tests of both suites, where a stage that fails outside any test
# (a build, lint, the fuzzers) counts as one failed. A failed stage stops
# none of the others, except that the release suite needs the release
# build. Exit status 1 when any stage failed.
#   JOBS=N FUZZ_SECONDS=N tools/check.sh
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-60}
logs=build/check
rm -rf "$logs"
mkdir -p "$logs" || exit 2
export JOBS=$jobs

# A line of progress is due this long after the last line of any kind:
# with the half-second steps of the loop, within 10 s.
quiet_ms=8500
# On a terminal a line of progress is rewritten in place by the next one.
tty=0
[[ -t 1 ]] && tty=1
pending=0
text=""
last_ms=0

# The microseconds of EPOCHREALTIME, whatever the locale's decimal point.
now_ms() { now=$((${EPOCHREALTIME//[!0-9]/} / 1000)); }

say() {
  ((pending)) && printf '\r\033[K'
  pending=0
  printf '%s\n' "$1"
  now_ms
  last_ms=$now
}

progress() {
  if ((tty)); then
    printf '\r\033[K%s' "$1"
    pending=1
  else
    printf '%s\n' "$1"
  fi
  now_ms
  last_ms=$now
}

# 75 s as "1m 15s", 8 s as "8s".
duration() {
  local s=$(($1 / 1000))
  if ((s < 60)); then echo "${s}s"; else printf '%dm %02ds\n' $((s / 60)) $((s % 60)); fi
}

# How far a stage has got, from what it has written to its log so far, in
# the variable text (they run in the loop's shell, not a subshell).
# CMake's build says how much of it is done in each line, "[ 42%] ...".
built() {
  local p
  p=$(grep -o '^\[ *[0-9]*%\]' "$1" | tail -n 1 | tr -dc '0-9')
  text="building${p:+, $p % done}"
}
# ctest says after each test "12/140 Test #7: ...".
tested() {
  local n
  n=$(grep -oE '^ *[0-9]+/[0-9]+ Test +#' "$1" | tail -n 1 | tr -dc '0-9/')
  if [[ -n $n ]]; then text="${n%/*} of ${n#*/} tests done"; else built "$1"; fi
}
linted() {
  local total done
  total=$(sed -n 's/^lint: clang-tidy on \([0-9]*\) files.*/\1/p' "$1")
  done=$(grep -c '^lint: checked ' "$1")
  if [[ -z $total ]]; then text="configuring"
  elif ((done < total)); then text="clang-tidy, $done of $total files done"
  else text="cppcheck and the include rules"; fi
}
# The fuzzers run for a fixed time after fuzz/run.sh says that they start,
# and it writes nothing more until they end: the log's time of change is
# when they started.
fuzzed() {
  if ! grep -q '^fuzz: fuzzing ' "$1"; then text="building the targets"; return; fi
  local left=$((fuzz_seconds - (now / 1000 - $(stat -c %Y "$1"))))
  text="fuzzing, $((left > 0 ? left : 0)) s left"
}

# What to show of a stage that failed: its log, without the build's lines
# of progress and lint's one line per file, which only hide the errors.
shown() {
  grep -v -E '^\[ *[0-9]+%\] |^lint: checked ' "$1" | sed 's/^/    /'
}

release_build() {
  cmake --preset release && cmake --build --preset release -j "$jobs"
}
suite() {
  local junit=$PWD/build/$1/Testing/junit.xml
  rm -f "$junit"
  ctest --preset "$1" -j "$jobs" --output-junit "$junit"
}
sanitizer_suite() {
  cmake --preset asan && cmake --build --preset asan -j "$jobs" && suite asan
}

names=() results=() times=() counts=()
failed_lines=() skipped_lines=()
passed=0 failed=0 skipped=0

# run_stage NAME LOG PROGRESS PRESET COMMAND...: PRESET names the suite's
# build, whose test results are summed; "-" for a stage without tests.
run_stage() {
  local name=$1 log=$logs/$2.log summary=$logs/$2.summary progress_of=$3 preset=$4
  shift 4
  say "$name: started"
  now_ms
  local start=$now
  [[ $preset == - ]] || rm -f "build/$preset/Testing/junit.xml"
  "$@" >"$log" 2>&1 </dev/null &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.5
    now_ms
    if ((now - last_ms >= quiet_ms)); then
      "$progress_of" "$log"
      progress "  $name: $text ($(duration $((now - start))))"
    fi
  done
  wait "$pid"
  local status=$?
  now_ms
  local took
  took=$(duration $((now - start)))

  local result=ok count="" where=""
  ((status == 0)) || result=FAILED where=", log in $log"
  if [[ $preset != - && -s build/$preset/Testing/junit.xml ]]; then
    tools/ctest_summary.sh "build/$preset/Testing/junit.xml" >"$summary"
    count=$(tail -n 1 "$summary")
    local p f s
    read -r p f s < <(tr -dc '0-9 \n' <<<"$count" | tr -s ' ')
    passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
    if grep -q '^failed: ' "$summary"; then
      failed_lines+=("failed in the $name:")
      mapfile -t -O "${#failed_lines[@]}" failed_lines < <(sed -n 's/^failed: /  /p' "$summary")
    fi
    if grep -q '^skipped: ' "$summary"; then
      skipped_lines+=("skipped in the $name:")
      mapfile -t -O "${#skipped_lines[@]}" skipped_lines < <(sed -n 's/^skipped: /  /p' "$summary")
    fi
    say "$name: $result, $count ($took)$where"
    if ((f > 0)); then
      sed -n '/^skipped: /q; $q; p' "$summary"
    elif ((status != 0)); then
      # ctest failed, but no test did: its own complaint is at the end.
      failed=$((failed + 1))
      tail -n 20 "$log" | sed 's/^/    /'
    fi
  else
    say "$name: $result ($took)$where"
    if ((status != 0)); then
      failed=$((failed + 1))
      count="log in $log"
      shown "$log"
    fi
  fi
  names+=("$name") results+=("$result") times+=("$took") counts+=("$count")
  return "$status"
}

not_run() {
  say "$1: not run: $2"
  failed=$((failed + 1))
  names+=("$1") results+=("not run") times+=("") counts+=("$2")
}

trap 'say "check: interrupted"; exit 130' INT TERM

say "check: build, lint, fuzz, sanitizer suite, release suite; $jobs jobs, logs in $logs/"

if run_stage build build built - release_build; then
  build_ok=1
else
  build_ok=0
fi
run_stage lint lint linted - tools/lint.sh
run_stage fuzz fuzz fuzzed - fuzz/run.sh "$fuzz_seconds"
run_stage "sanitizer suite" sanitizer-suite tested asan sanitizer_suite
if ((build_ok)); then
  run_stage "release suite" release-suite tested release suite release
else
  not_run "release suite" "the release build failed"
fi

say ""
say "summary:"
for i in "${!names[@]}"; do
  say "$(printf '  %-16s %-8s %7s  %s' "${names[i]}" "${results[i]}" "${times[i]}" "${counts[i]}" |
    sed 's/ *$//')"
done
for line in "${failed_lines[@]}" "${skipped_lines[@]}"; do
  say "  $line"
done
say "$passed passed, $failed failed, $skipped skipped"
# For .ci/run, which says it again after make's own line about a failure.
echo "$passed passed, $failed failed, $skipped skipped" >"$logs/counts"
((failed == 0))
