# "decoy" comes first and holds a veth whose parent index equals veth0's
# index (2) although it belongs to another pair, whose two ends both live in
# decoy: it is passed over, and the partner is found in "real".
ip netns add decoy
ip netns add real
ip link add veth0 address 02:00:00:00:00:61 type veth peer name eth0 address 02:00:00:00:00:62 netns real
ip -n decoy link add x0 address 02:00:00:00:00:63 type veth peer name x1 address 02:00:00:00:00:64
