#!/usr/bin/env bash
# Static analysis of src/: clang-tidy with the repository's .clang-tidy,
# cppcheck, and the include rules of the layout table. All must report
# nothing; any finding makes the exit status 1.
#
#   tools/lint.sh            # from anywhere inside the work tree
#   JOBS=4 tools/lint.sh     # parallel clang-tidy runs (default: all cores)
#
# Needs the Debian packages clang-tidy (14 or later) and cppcheck (2.10 or
# later), cmake and python3.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

build=build/lint
jobs=${JOBS:-$(nproc)}
clang_tidy=${CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy || true)}
cppcheck=${CPPCHECK:-$(command -v cppcheck || true)}
for tool in "$clang_tidy" "$cppcheck"; do
  if [[ -z $tool ]]; then
    echo "lint: clang-tidy and cppcheck are needed (apt-get install clang-tidy cppcheck)" >&2
    exit 2
  fi
done

# Only the compile commands are wanted; the sources generate nothing, so
# configuring is enough and nothing is built.
mkdir -p "$build"
# No link-time optimisation: clang-tidy reads GCC's compile lines, and
# clang knows none of GCC's LTO flags.
if ! cmake -S . -B "$build" -DBUILD_TESTING=OFF -DLSNET_BENCH=OFF -DLSNET_LTO=OFF \
     -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "lint: cmake configure failed" >&2
  exit 2
fi

status=0
tidy=$(mktemp -d)
trap 'rm -rf "$tidy"' EXIT

mapfile -t sources < <(find src -name '*.cpp' | sort)
echo "lint: clang-tidy on ${#sources[@]} files, $jobs at a time"
# Each file's findings go to a file of their own, and are shown in the
# order of the sources once all are done; a line as each file is done shows
# how far it got, which takes a while on few cores.
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P "$jobs" bash -c '
    "$1" -p "$2" --quiet "$4" >"$3/${4//\//_}.out" 2>&1 || echo "$4" >>"$3/failed"
    echo "lint: checked $4"' lint "$clang_tidy" "$build" "$tidy"
# clang-tidy counts the diagnostics it filtered away on stderr ("N warnings
# generated."); those lines say nothing about this code and are dropped.
for source in "${sources[@]}"; do
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$tidy/${source//\//_}.out"
done
if [[ -s $tidy/failed ]]; then
  echo "lint: clang-tidy found problems" >&2
  status=1
fi

echo "lint: cppcheck on src/"
# The posix library lets it check descriptor and directory-stream handling;
# each suppression in tools/cppcheck.supp carries its reason.
if ! "$cppcheck" --quiet --error-exitcode=1 --inline-suppr \
     --enable=warning,style,performance,portability \
     --std=c++20 --language=c++ --library=posix -I src \
     --suppressions-list=tools/cppcheck.supp \
     -j "$jobs" src; then
  echo "lint: cppcheck found problems" >&2
  status=1
fi

echo "lint: includes against the layout table of doc/developers.md"
# CMake cannot enforce the layering: every library exports all of src/.
if ! python3 tools/check_includes.py; then
  echo "lint: an include that the layout table does not allow" >&2
  status=1
fi

if ((status == 0)); then echo "lint: no findings"; fi
exit "$status"
