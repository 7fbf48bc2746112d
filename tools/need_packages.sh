#!/usr/bin/env bash
# Gets what a target of the Makefile needs before it builds anything. Each
# PROBE:PACKAGE pair comes from tools/packages, through the Makefile; a
# package is missing when its probe fails (a command on PATH, an absolute
# path, or a script of the tree that succeeds).
#
# Nothing missing: silent. Missing, as root with apt-get (Debian, Ubuntu):
# one line naming them, then apt-get installs exactly those, its output in
# build/packages.log, and the target goes on. Otherwise one line with the
# command that installs them (with no apt-get, the list) and exit status 2.
# A cmake older than the one CMakeLists.txt asks for is named as such.
#   tools/need_packages.sh WHAT PROBE:PACKAGE...
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
what=$1
shift

there() {
  case $1 in
    /*) [[ -e $1 ]] ;;
    */*) "./$1" >/dev/null 2>&1 ;;
    *) command -v "$1" >/dev/null 2>&1 ;;
  esac
}

# missing: each package once, in the list's order, whose probe fails.
check() {
  missing=()
  local pair probe package
  local -A absent=()
  for pair in "$@"; do
    probe=${pair%%:*} package=${pair#*:}
    [[ -n ${absent[$package]-} ]] && continue
    there "$probe" && continue
    absent[$package]=1
    missing+=("$package")
  done
}

check "$@"
if ((${#missing[@]})); then
  if ((EUID != 0)) || ! command -v apt-get >/dev/null 2>&1; then
    if command -v apt-get >/dev/null 2>&1; then
      echo "lsnet: $what needs Debian packages that are not installed: sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    else
      echo "lsnet: $what needs what these Debian packages hold, and it is not installed: ${missing[*]}" >&2
    fi
    exit 2
  fi
  log=build/packages.log
  echo "lsnet: $what needs Debian packages that are not installed; installing ${missing[*]} (log in $log)" >&2
  mkdir -p build
  # A configuration file that is already there (a copy of the host's in a
  # fresh system, say) is kept without asking: nobody is there to answer.
  export DEBIAN_FRONTEND=noninteractive
  if ! { apt-get update && apt-get install -y --no-install-recommends \
           -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "${missing[@]}"; } \
         </dev/null >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "lsnet: apt-get could not install ${missing[*]} (log in $log)" >&2
    exit 2
  fi
  check "$@"
  if ((${#missing[@]})); then
    echo "lsnet: $what still lacks what ${missing[*]} should have brought, after apt-get installed it (log in $log)" >&2
    exit 2
  fi
fi

# The packages name no version: a release's cmake can still be too old.
for pair in "$@"; do
  [[ ${pair%%:*} == cmake ]] || continue
  want=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  have=$(cmake --version | sed -n 's/^cmake version \([0-9.]*\).*/\1/p')
  if [[ -n $want && $(printf '%s\n' "$want" "$have" | sort -V | head -n 1) != "$want" ]]; then
    echo "lsnet: $what needs cmake $want or newer, and $(command -v cmake) is cmake ${have:-of no known version}" >&2
    exit 2
  fi
  break
done
exit 0
