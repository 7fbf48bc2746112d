# One link whose message is larger than 64 KiB: 490 alternative names of 127
# bytes each make its RTM_NEWLINK about 67 KB, sent in one datagram of that
# size. It is in the start namespace (the link dump and the route's device
# lookup) and in the partner's namespace (the dump made inside it).
make_big() {
  "$PYTHON" -c '
import sys
for i in range(490):
    print("link property add dev %s altname %s" % (sys.argv[1], "a%03d" % i + "x" * 123))' "$1" >"$SCRATCH/altnames-$1"
}
ip link add big0 address 02:00:00:00:07:01 type ifb
make_big big0
ip -batch "$SCRATCH/altnames-big0"
ip link set big0 up
ip addr add 10.7.0.1/24 dev big0

ip netns add blue
ip link add veth0 address 02:00:00:00:07:02 type veth peer name eth0 address 02:00:00:00:07:03 netns blue
ip -n blue link add big1 address 02:00:00:00:07:04 type ifb
make_big big1
ip -n blue -batch "$SCRATCH/altnames-big1"
