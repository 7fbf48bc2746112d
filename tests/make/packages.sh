#!/usr/bin/env bash
# Before it builds anything, a target of the Makefile gets the Debian
# packages of tools/packages that it needs: as a user it names every missing
# one in one line, the command that installs them, and stops with status 2;
# as root with apt-get it installs exactly those and goes on. The Makefile
# runs in an empty directory with a list of made-up packages and a PATH of
# every command there is, where a stand-in takes the place of apt-get and
# of cmake (which says its version and builds nothing), so that nothing is
# installed and a step that ran by mistake leaves a trace. As root the user
# cases run as nobody.
#   packages.sh SOURCE_DIR
set -uo pipefail
source=$1

. "$(dirname "$0")/../common.sh"
needs "Debian: make" make

# The real list: every line that is not a comment is WHO PACKAGE PROBE, with
# a WHO the Makefile knows, or the package would be left out unseen.
while read -r who package probe rest; do
    [[ -z $who || $who == \#* ]] && continue
    [[ $who == @(run|package|test) && -n $probe && -z $rest ]] ||
        fail "tools/packages: not WHO PACKAGE PROBE: $who $package $probe $rest"
done <"$source/tools/packages"

scratch packages
work=$tmp/work
mkdir -p "$work/tools" "$tmp/bin" "$tmp/away"
cp "$source/Makefile" "$source/CMakeLists.txt" "$source/CMakePresets.json" "$work/"
cp "$source/tools/need_packages.sh" "$work/tools/"
want_cmake=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
cat >"$work/tools/packages" <<EOF
# Made up: no system has any of them.
run      lsnet-pkg-cmake    cmake
run      lsnet-pkg-build    lsnet-probe-build
package  lsnet-pkg-pack     lsnet-probe-pack
test     lsnet-pkg-header   $tmp/include/lsnet-probe.h
test     lsnet-pkg-script   tools/probe.sh
test     lsnet-pkg-build    lsnet-probe-build-too
test     lsnet-pkg-test     lsnet-probe-test
EOF
printf '#!/bin/sh\ntest -e %q\n' "$tmp/script-passes" >"$work/tools/probe.sh"
chmod +x "$work/tools/probe.sh"

IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    [[ -d $dir ]] && find "$dir" -maxdepth 1 \( -type f -o -type l \) -perm -u+x \
        -exec ln -s -t "$tmp/bin" {} + 2>/dev/null
done
rm -f "$tmp/bin/apt-get" "$tmp/bin/cmake"
# cmake VERSION: a cmake that says VERSION and fails at anything else.
cmake_says() {
    printf '#!/bin/sh\n[ "$1" = --version ] && { echo "cmake version %s"; exit 0; }\necho "cmake stand-in: $*"; exit 1\n' \
        "$1" >"$tmp/bin/cmake"
    chmod +x "$tmp/bin/cmake"
}
# apt-get STATUS: an apt-get that notes each call and exits STATUS; an
# install of lsnet-pkg-NAME that succeeds brings the probe lsnet-probe-NAME.
apt_get() {
    cat >"$tmp/bin/apt-get" <<EOF
#!/bin/sh
echo "\$*" >>"$tmp/apt-calls"
[ $1 = 0 ] || exit $1
[ "\$1" = install ] || exit 0
for arg; do
    case \$arg in lsnet-pkg-*) name=\${arg#lsnet-pkg-}; printf '#!/bin/sh\n' >"$tmp/bin/lsnet-probe-\$name"; chmod +x "$tmp/bin/lsnet-probe-\$name" ;; esac
done
EOF
    chmod +x "$tmp/bin/apt-get"
}
# have PROBE... / lack PROBE...: the made-up packages' probes there or not.
have() {
    local probe
    for probe; do
        case $probe in
            header) mkdir -p "$tmp/include" && : >"$tmp/include/lsnet-probe.h" ;;
            script) : >"$tmp/script-passes" ;;
            *) printf '#!/bin/sh\n' >"$tmp/bin/lsnet-probe-$probe" && chmod +x "$tmp/bin/lsnet-probe-$probe" ;;
        esac
    done
}
lack() {
    local probe
    for probe; do
        case $probe in
            header) rm -f "$tmp/include/lsnet-probe.h" ;;
            script) rm -f "$tmp/script-passes" ;;
            *) rm -f "$tmp/bin/lsnet-probe-$probe" ;;
        esac
    done
}
all=(build build-too pack header script test)

# As a user: as nobody when this runs as root.
as_user=()
if ((EUID == 0)); then
    needs "Debian: util-linux" setpriv
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod -R a+rX "$tmp"
fi
# run_make [AS...] -- TARGET: make TARGET in the empty directory, with its
# outputs in $tmp/out and $tmp/err, and nothing of a calling make's.
run_make() {
    local as=()
    while [[ $1 != -- ]]; do as+=("$1"); shift; done
    shift
    rm -rf "$work/build" "$tmp/apt-calls"
    (cd "$work" && "${as[@]}" env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$tmp/bin" make "$@") \
        >"$tmp/out" 2>"$tmp/err"
}
# said: standard error without make's own line about the target that failed.
said() { grep -v '^make: \*\*\* ' "$tmp/err"; }
# stopped WHY STATUS LINE: make stopped with STATUS before building
# anything, and LINE was all it said.
stopped() {
    [[ $2 == 2 ]] || fail "$1: status $2, not 2"
    [[ -s $tmp/out ]] && fail "$1: it went on: $(cat "$tmp/out")"
    [[ $(said) == "$3" ]] || fail "$1: want the one line"$'\n'"$3"$'\n'"standard error:"$'\n'"$(cat "$tmp/err")"
    [[ -e $tmp/apt-calls ]] && fail "$1: apt-get ran: $(cat "$tmp/apt-calls")"
}
building="configuring and building build/release (logs there)"
sudo_line="Debian packages that are not installed: sudo apt-get install --no-install-recommends"

cmake_says "$want_cmake.0"
apt_get 0
have "${all[@]}"
# WHY | TARGET | the probes taken away | the line
cases=(
    "the build lacks one|run|build|lsnet: the build needs $sudo_line lsnet-pkg-build"
    "the tests lack each, named once in the list's order|test|${all[*]}|lsnet: make test needs $sudo_line lsnet-pkg-build lsnet-pkg-pack lsnet-pkg-header lsnet-pkg-script lsnet-pkg-test"
    "the tests lack a file and a script's answer|test|header script|lsnet: make test needs $sudo_line lsnet-pkg-header lsnet-pkg-script"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r why target probes want <<<"$entry"
    read -ra probes <<<"$probes"
    lack "${probes[@]}"
    run_make "${as_user[@]}" -- "$target"
    stopped "$why" $? "$want"
    have "${probes[@]}"
done

rm "$tmp/bin/apt-get"
lack build
run_make "${as_user[@]}" -- run
stopped "no apt-get" $? "lsnet: the build needs what these Debian packages hold, and it is not installed: lsnet-pkg-build"
have build
apt_get 0

cmake_says 3.22.1
run_make "${as_user[@]}" -- run
stopped "an old cmake" $? "lsnet: the build needs cmake $want_cmake or newer, and $tmp/bin/cmake is cmake 3.22.1"
cmake_says "$want_cmake.0"

# What only the tests need stops no build.
lack pack header script test
run_make "${as_user[@]}" -- run
[[ $(head -n 1 "$tmp/out") == "$building" ]] || fail "make run stopped for the tests' packages: $(cat "$tmp/out" "$tmp/err")"
grep -q '^lsnet: ' "$tmp/err" && fail "make run spoke of packages it does not need: $(cat "$tmp/err")"
have "${all[@]}"

if ((EUID == 0)); then
    # As root apt-get installs exactly what is missing, and the build goes
    # on; once they are there nothing is said of them.
    lack build test
    run_make -- test
    [[ $(head -n 1 "$tmp/err") == "lsnet: make test needs Debian packages that are not installed; installing lsnet-pkg-build lsnet-pkg-test (log in build/packages.log)" ]] ||
        fail "as root: the first line of standard error is not the one naming what it installs: $(cat "$tmp/err")"
    calls=$(cat "$tmp/apt-calls" 2>/dev/null)
    want=$'update\ninstall -y --no-install-recommends -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold lsnet-pkg-build lsnet-pkg-test'
    [[ $calls == "$want" ]] || fail "as root: apt-get was run as"$'\n'"$calls"$'\n'"not"$'\n'"$want"
    grep -q 'tools/check.sh' "$tmp/err" || fail "as root: make test did not go on to its checks: $(cat "$tmp/err")"
    run_make -- run
    [[ $(head -n 1 "$tmp/out") == "$building" ]] || fail "as root, all there: make run did not build: $(cat "$tmp/out" "$tmp/err")"
    grep -q '^lsnet: ' "$tmp/err" && fail "as root, all there: $(cat "$tmp/err")"
    [[ -e $tmp/apt-calls ]] && fail "as root, all there: apt-get ran: $(cat "$tmp/apt-calls")"

    apt_get 100
    lack build
    run_make -- run
    status=$?
    [[ $status == 2 ]] || fail "as root, apt-get failing: status $status"
    [[ -s $tmp/out ]] && fail "as root, apt-get failing: it went on: $(cat "$tmp/out")"
    [[ $(said | tail -n 1) == "lsnet: apt-get could not install lsnet-pkg-build (log in build/packages.log)" ]] ||
        fail "as root, apt-get failing: standard error: $(cat "$tmp/err")"
fi

((failed == 0)) || exit 1
if ((EUID != 0)); then
    echo "SKIPPED: as a user each target names what it lacks in one line and stops before building;" \
        "what root installs is checked only as root"
    exit 77
fi
echo "packages: a user gets the one line naming every missing package and status 2 before anything" \
    "is built; root gets exactly those installed, and the build goes on"
