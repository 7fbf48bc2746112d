# Partners that a match on the parent index alone would get wrong.
#  - vethA's partner is eth0 in c1. A pair nested between aaa and zzz was
#    made with nest1's index equal to vethA's, so nest0 in aaa, first in
#    name order, carries vethA's index as its parent index.
#  - vethZ's partner eth9 also lives in aaa, so aaa has given the start
#    namespace an id: nest0's parent namespace id then differs from it.
#  - The start namespace is also named, as 0self, and holds both ends of the
#    pair vethB/vethC: there the parent is in the entered namespace, which is
#    the start namespace itself, and the partner is found in it.
ip netns add c1
ip link add vethA address 02:00:00:00:08:01 type veth peer name eth0 address 02:00:00:00:08:02 netns c1
idx=$(ip -o link show dev vethA | cut -d: -f1)
ip netns add aaa
ip netns add zzz
ip -n zzz link add nest1 index "$idx" address 02:00:00:00:08:03 type veth \
  peer name nest0 address 02:00:00:00:08:04 netns aaa
ip link add vethZ address 02:00:00:00:08:05 type veth peer name eth9 address 02:00:00:00:08:06 netns aaa
ip link add vethB address 02:00:00:00:08:07 type veth peer name vethC address 02:00:00:00:08:08
touch /run/netns/0self
mount --bind /proc/self/ns/net /run/netns/0self
