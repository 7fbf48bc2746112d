#!/usr/bin/env bash
# Rebuilds the captured seeds of the fuzz corpus: the real answers of the
# kernel to lsnet's requests, on a small fixture made with ip inside private
# mount and network namespaces (the host's network is neither seen nor
# touched, and everything goes away with the namespaces). Needs root, cmake
# and g++ (the tools preset builds the tool), iproute2 and util-linux. The
# hand-made command-line seeds are left alone.
#   tools/capture_corpus.sh [CORPUS_DIR]      (default fuzz/corpus)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-$root/fuzz/corpus}
mkdir -p "$corpus"
corpus=$(cd "$corpus" && pwd)

(cd "$root" && cmake --preset tools >/dev/null && cmake --build --preset tools >/dev/null)

for target in answer link addr route; do
  mkdir -p "$corpus/$target"
  rm -f "$corpus/$target"/main-*
done

export CAPTURE="$root/build/tools/tools/capture_answers" CORPUS="$corpus"
unshare --mount --net --propagation private bash -euo pipefail -c '
mount -t tmpfs capture-run /run
mkdir /run/netns
mount -t tmpfs capture-netns /run/netns

ip link set lo up
# A veth whose peer lives in a named namespace, as the peer search finds it.
ip netns add blue
ip link add veth0 address 02:00:00:00:00:41 type veth \
  peer name eth0 address 02:00:00:00:00:42 netns blue
ip link set veth0 up
ip -n blue link set eth0 up
ip addr add 10.0.0.1/24 dev veth0
ip -n blue addr add 10.0.0.2/24 dev eth0
# Plain devices: two addresses on one, a point-to-point address on the other.
ip link add ifb0 address 02:00:00:00:00:31 type ifb
ip link add ifb1 address 02:00:00:00:00:32 mtu 9000 type ifb
ip link set ifb0 up
ip link set ifb1 up
ip addr add 192.168.1.10/24 dev ifb0
ip addr add 192.168.1.11/24 dev ifb0
ip addr add 10.1.0.1 peer 10.1.0.2/24 dev ifb1
# Routes of every shape the decoder reads or drops.
ip route add default via 192.168.1.1 dev ifb0
ip route add 172.16.0.0/16 via 10.0.0.254 dev veth0
ip route add 10.2.0.0/16 src 192.168.1.10 \
  nexthop via 192.168.1.2 dev ifb0 nexthop via 10.0.0.2 dev veth0
ip route add 10.3.0.0/16 via inet6 fe80::1 dev ifb0
ip route add 10.4.0.0/16 dev ifb0 mtu 1400
ip route add unreachable 10.9.0.0/16
ip route add 10.100.0.0/16 via 10.0.0.254 dev veth0 table 100

"$CAPTURE" "$CORPUS" main
'
du -sh "$corpus"
