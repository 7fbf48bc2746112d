# veth0's partner eth0 lives in blue. run.sh runs lsnet as nobody, without
# any capability, three times, making the namespace ever harder to reach.
ip netns add blue
ip link add veth0 address 02:00:00:00:00:83 type veth peer name eth0 address 02:00:00:00:00:84 netns blue
