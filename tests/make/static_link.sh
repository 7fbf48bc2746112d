#!/usr/bin/env bash
# Configures the project with the compiler as it is, where a static binary
# is linked without the -pie of the others (beside -static-pie clang warns
# that it is unused), and with a compiler that refuses to link -static-pie,
# as the toolchains of several architectures do, or anything static at
# all: a static binary is then linked with plain -static, or left out, the
# cases that need it told why; a static lsnet asked for where none links
# stops the configure, saying so.
#   static_link.sh CMAKE SOURCE_DIR CXX
set -uo pipefail
cmake=$1 source=$2 cxx=$3
. "$(dirname "$0")/../common.sh"

scratch static-link

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# compiler NAME FLAG...: the real compiler, but a link with any FLAG fails
# as a link without the start files would (with none, the real compiler).
compiler() {
    local name=$1
    shift
    {
        echo '#!/bin/sh'
        echo 'for arg; do case $arg in'
        (($#)) && printf '  %s) echo "ld: cannot find rcrt1.o: No such file or directory" >&2; exit 1;;\n' "$@"
        echo 'esac; done'
        printf 'exec %q "$@"\n' "$cxx"
    } >"$tmp/$name"
    chmod +x "$tmp/$name"
}
# Where the compiler itself links nothing static, no fallback is left to show.
echo 'int main() { return 0; }' >"$tmp/probe.cpp"
if ! "$cxx" -static "$tmp/probe.cpp" -o "$tmp/probe" >/dev/null 2>&1; then
    echo "SKIPPED: $cxx links no static binary, so there is no fallback to show"
    exit 77
fi

# The real compiler's own way, -static-pie or the fallback.
static=-static
"$cxx" -fPIE -static-pie "$tmp/probe.cpp" -o "$tmp/probe" >/dev/null 2>&1 && static=-static-pie

compiler real
compiler without-pie -static-pie
compiler without-any -static-pie -static

nothing="this toolchain links no static binary, neither -static-pie nor -static"
# WHY, the compiler, cmake's extra argument, the file of the build tree that
# shows the outcome ("-": cmake's output, and the configure must fail), a
# text it must hold, a text it must not.
cases=(
    "the system cases' static binary: $static in place of -pie"
    real -DLSNET_STATIC=OFF tests/system/CMakeFiles/lsnet_static.dir/link.txt " $static " " -pie "
    "a static lsnet: $static in place of -pie"
    real -DLSNET_STATIC=ON CMakeFiles/lsnet.dir/link.txt " $static " " -pie "
    "a dynamic lsnet: -pie"
    real -DLSNET_STATIC=OFF CMakeFiles/lsnet.dir/link.txt " -pie " "-static-pie"
    "no -static-pie: the system cases' static binary"
    without-pie -DLSNET_STATIC=OFF tests/system/CMakeFiles/lsnet_static.dir/link.txt " -static " "-static-pie"
    "no static link: the static cases told why"
    without-any -DLSNET_STATIC=OFF tests/system/CTestTestfile.cmake "\"--no-static\" \"$nothing\"" "\"--static\""
    "no -static-pie: a static lsnet"
    without-pie -DLSNET_STATIC=ON CMakeFiles/lsnet.dir/link.txt " -static " "-static-pie"
    "no static link: a static lsnet"
    without-any -DLSNET_STATIC=ON - "LSNET_STATIC: $nothing" "Generating done"
)
for ((i = 0; i < ${#cases[@]}; i += 6)); do
    why=${cases[i]} cxx_name=${cases[i + 1]} arg=${cases[i + 2]} file=${cases[i + 3]}
    want=${cases[i + 4]} unwanted=${cases[i + 5]}
    build=$tmp/build$i
    "$cmake" -S "$source" -B "$build" -DCMAKE_CXX_COMPILER="$tmp/$cxx_name" -DLSNET_LTO=OFF "$arg" \
        >"$tmp/configure.log" 2>&1
    status=$?
    if [[ $file == - ]]; then
        ((status != 0)) || fail "$why: the configure succeeded"
        # CMake breaks the lines of a message.
        tr -s ' \n' '  ' <"$tmp/configure.log" >"$tmp/configure.text"
        file=$tmp/configure.text
    elif ((status != 0)); then
        cat "$tmp/configure.log"
        fail "$why: the configure failed"
        continue
    else
        file=$build/$file
    fi
    if [[ ! -f $file ]]; then
        fail "$why: no $file"
    elif ! grep -qF -- "$want" "$file"; then
        fail "$why: $file lacks '$want'"
    elif grep -qF -- "$unwanted" "$file"; then
        fail "$why: $file holds '$unwanted'"
    fi
done

((failed == 0)) || exit 1
echo "static link: no -pie beside a static link; -static where -static-pie fails, none and the reason where neither links"
