#!/usr/bin/env bash
# Builds the fuzz targets into OUT_DIR: each parser of outside bytes with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
#   fuzz/build.sh OUT_DIR
# FUZZ_CXX picks the compiler; unset, the first clang++ on PATH that links a
# libFuzzer target (fuzz/find_clang.sh). Debian: clang-14 libclang-rt-14-dev.
set -euo pipefail

if (($# != 1)); then
  echo "usage: $0 OUT_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
mkdir -p "$1"
out=$(cd "$1" && pwd)
if ! cxx=$("$here/find_clang.sh"); then
  echo "$0: no clang++ ${FUZZ_CXX:+($FUZZ_CXX) }links a libFuzzer target" \
       "(Debian: apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 1
fi

# -fno-sanitize-recover: undefined behaviour must stop the run, or libFuzzer
# would only print it and go on. -O1 keeps the runs fast and the stacks usable.
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra -Wpedantic
       -fsanitize=address,undefined -fno-sanitize-recover=all -I"$root/src" -I"$here")

# The parsers and what they link against; exchange.cpp only for the symbols
# of the listing functions that share their files, never called here.
sources=(cli/command_line netstate/answer netstate/attributes netstate/error
         netstate/exchange netstate/link netstate/addr netstate/route)
targets=(answer link addr route command_line)

mkdir -p "$out/obj"
pids=()
for s in "${sources[@]}"; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$root/src/$s.cpp" \
    -o "$out/obj/${s//\//_}.o" &
  pids+=($!)
done
for t in "${targets[@]}"; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer -c "$here/${t}_fuzzer.cpp" -o "$out/obj/${t}_fuzzer.o" &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
((failed == 0)) || { echo "$0: compilation failed" >&2; exit 1; }

objs=()
for s in "${sources[@]}"; do objs+=("$out/obj/${s//\//_}.o"); done
for t in "${targets[@]}"; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "$out/obj/${t}_fuzzer.o" "${objs[@]}" -o "$out/${t}_fuzzer"
done
echo "built: ${targets[*]/%/_fuzzer} in $out"
