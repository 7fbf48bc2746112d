#!/usr/bin/env bash
# Prints the first clang++ on PATH that builds and links a libFuzzer target
# (the fuzzer runtime is a package of its own, apart from the compiler);
# exits 1 when none does. LSNET_FUZZ_CXX, when set, is the only one tried.
# The fuzz build (cmake/fuzz_compiler.cmake) and, for make test, the
# Makefile (tools/packages) both ask it.
#   fuzz/find_clang.sh
set -uo pipefail

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lsnet-clang.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/probe.cpp" <<'PROBE'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
PROBE

if [[ -n ${LSNET_FUZZ_CXX:-} ]]; then
    candidates=("$LSNET_FUZZ_CXX")
else
    # The newest version first, the unversioned name last.
    mapfile -t candidates < <({ compgen -c clang++; } | grep -E '^clang\+\+(-[0-9.]+)?$' |
        sort -u | sort -t- -k2,2Vr)
fi
for cxx in "${candidates[@]}"; do
    if "$cxx" -fsanitize=fuzzer,address,undefined "$tmp/probe.cpp" -o "$tmp/probe" >/dev/null 2>&1; then
        echo "$cxx"
        exit 0
    fi
done
exit 1
