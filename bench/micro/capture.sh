#!/usr/bin/env bash
# Captures the answers the micro-benchmarks replay (bench/micro/captures/),
# on a host of 32 containers built as bench/run.py builds it, inside private
# mount and network namespaces (the host's network is neither seen nor
# touched, and everything goes away with them). Needs root, g++, iproute2
# and util-linux.
#   bench/micro/capture.sh [CONTAINERS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/lsnet-capture.XXXXXX)
trap 'rm -rf "$work"' EXIT
"${CXX:-g++}" -std=c++20 -O1 -Wall -Wextra -Wpedantic "$here/capture.cpp" -o "$work/capture"
mkdir -p "$here/captures"
export HERE=$here WORK=$work CONTAINERS=${1:-32}
unshare --mount --net --propagation private bash -euo pipefail -c '
mount -t tmpfs lsnet-capture-run /run
mkdir /run/netns
mount -t tmpfs lsnet-capture-netns /run/netns
. "$HERE/../fixture.sh"
build_host "$CONTAINERS" "$WORK/host"
"$WORK/capture" "$HERE/captures" host
nsenter --net=/run/netns/ns0001 "$WORK/capture" "$HERE/captures" container
'
