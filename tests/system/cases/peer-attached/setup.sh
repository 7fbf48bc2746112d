# veth0's partner eth0 lives in the network namespace of a process, a sleep
# that unshare started in a namespace of its own, for which no name in
# /run/netns stands. The trap ends the sleep when the case ends, however it
# ends; it would end anyway within the time a case may run.
unshare --net sleep 120 &
holder=$!
trap 'kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null' EXIT
# The new namespace exists only once unshare has made it, after the fork.
while [ "$(readlink "/proc/$holder/ns/net")" = "$(readlink /proc/self/ns/net)" ]; do
  sleep 0.01
done
ip link add veth0 address 02:00:00:00:0a:01 type veth peer name eth0 address 02:00:00:00:0a:02
ip link set eth0 netns "$holder"
