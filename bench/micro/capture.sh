#!/usr/bin/env bash
# Captures the answers the micro-benchmarks replay (bench/micro/captures/),
# on a host of 32 containers built as bench/run.py builds it, inside private
# mount and network namespaces (the host's network is neither seen nor
# touched, and everything goes away with them). Needs root, cmake and g++
# (the tools preset builds the tool), iproute2 and util-linux.
#   bench/micro/capture.sh [CONTAINERS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d /tmp/lsnet-capture.XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$root" && cmake --preset tools >/dev/null && cmake --build --preset tools >/dev/null)
mkdir -p "$here/captures"
export HERE=$here WORK=$work CONTAINERS=${1:-32} CAPTURE=$root/build/tools/tools/lsnet_capture
unshare --mount --net --propagation private bash -euo pipefail -c '
mount -t tmpfs lsnet-capture-run /run
mkdir /run/netns
mount -t tmpfs lsnet-capture-netns /run/netns
. "$HERE/../fixture.sh"
build_host "$CONTAINERS" "$WORK/host"
"$CAPTURE" "$HERE/captures" host
nsenter --net=/run/netns/ns0001 "$CAPTURE" "$HERE/captures" container
'
