# veth0's partner lives in a namespace whose name holds an escape sequence
# and a newline followed by text that reads like a line of its own.
ip netns add $'a\e[2J\nFAKE: line'
ip link add veth0 address 02:00:00:00:00:c1 type veth peer name eth0 address 02:00:00:00:00:c2 netns $'a\e[2J\nFAKE: line'
