# veth0's partner eth0 starts in blue; green is empty. run.sh changes the
# pair while lsnet is held in its read of the netns directory, after the
# start namespace's link dump has named blue as eth0's namespace.
ip netns add blue
ip netns add green
ip link add veth0 address 02:00:00:00:09:01 type veth peer name eth0 address 02:00:00:00:09:02 netns blue
ip link set veth0 up
ip -n blue link set eth0 up
