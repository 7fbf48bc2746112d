#!/usr/bin/env bash
# Builds the fuzz targets through the fuzz preset (build/fuzz), replays the
# reproducers kept in fuzz/regressions/<target>/ when there are any, then
# fuzzes every target for SECONDS seconds at once, each on a scratch copy of
# its corpus (the committed corpus does not grow). Prints per target the
# executions and the coverage of libFuzzer's final stats; exits non-zero on
# any crash, leak, timeout or memory blow-up, and then keeps the scratch
# directory with the logs and the inputs that failed.
#   fuzz/run.sh SECONDS
# LSNET_FUZZ_CXX names the clang++ when the one fuzz/find_clang.sh finds will not do.
set -euo pipefail

if (($# != 1)) || ! [[ $1 =~ ^[0-9]+$ ]] || (($1 < 1)); then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
seconds=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
targets=(answer link addr route nsid dirents command_line)

work=$(mktemp -d /tmp/lsnet-fuzz.XXXXXX)
keep=0
trap '((keep)) || rm -rf "$work"' EXIT
if ! (cd "$root" && cmake --preset fuzz && cmake --build --preset fuzz -j "$(nproc)") >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "$0: the fuzz build failed" >&2
  exit 1
fi
build=$root/build/fuzz/fuzz

# Each run's memory and each input's time are bounded: a parser that loops or
# allocates without end is a fault too. Leak checking is on in libFuzzer
# with AddressSanitizer; undefined behaviour stops the run with a stack.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Stacks name files and lines only with a symbolizer. Debian puts the one
# that matches the compiler beside the real clang binary, under a name on
# PATH only in a versioned form the sanitizers do not look for.
if [[ -z ${ASAN_SYMBOLIZER_PATH:-} ]] && ! command -v llvm-symbolizer >/dev/null 2>&1; then
  cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$root/build/fuzz/CMakeCache.txt")
  symbolizer=$(dirname "$(readlink -f "$(command -v "$cxx")")")/llvm-symbolizer
  if [[ -x $symbolizer ]]; then export ASAN_SYMBOLIZER_PATH=$symbolizer; fi
fi
limits=(-rss_limit_mb=2048 -timeout=10)

failed=()
# Reproducers of faults found before, where there are any: each must now pass.
for t in "${targets[@]}"; do
  saved=("$here/regressions/$t"/*)
  [[ -e ${saved[0]} ]] || continue
  if ! "$build/${t}_fuzzer" "${limits[@]}" "${saved[@]}" >"$work/$t.replay.log" 2>&1; then
    echo "$t: a saved reproducer fails again, see $work/$t.replay.log" >&2
    failed+=("$t")
  fi
done

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/corpus/$t" "$work/artifacts/$t"
  cp -r "$here/corpus/$t/." "$work/corpus/$t/"
  dict=()
  [[ -f $here/$t.dict ]] && dict=(-dict="$here/$t.dict")
  "$build/${t}_fuzzer" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/$t/" "${dict[@]}" "$work/corpus/$t" \
    >"$work/$t.log" 2>&1 &
  pids+=($!)
done

printf '%-14s %12s %7s %7s %9s  %s\n' target executions cov ft corpus result
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log=$work/$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  seeds=$(find "$here/corpus/$t" -type f | wc -l)
  grown=$(find "$work/corpus/$t" -type f | wc -l)
  result=ok
  if ((status != 0)); then
    result="FAILED (exit $status): $log"
    failed+=("$t")
  fi
  printf '%-14s %12s %7s %7s %9s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "$seeds->$grown" "$result"
done

if ((${#failed[@]})); then
  keep=1
  for t in $(printf '%s\n' "${failed[@]}" | sort -u); do
    echo "--- $t" >&2
    grep -E -A 30 '^==[0-9]+==|check failed|runtime error|SUMMARY' \
      "$work/$t.log" "$work/$t.replay.log" 2>/dev/null | head -n 60 >&2 || true
    ls "$work/artifacts/$t" >&2 2>/dev/null || true
  done
  echo "inputs and logs kept in $work" >&2
fi
ran=${#targets[@]}
bad=$(printf '%s\n' "${failed[@]}" | sort -u | grep -c . || true)
echo "fuzz: $((ran - bad)) passed, $bad failed"
((bad == 0))
