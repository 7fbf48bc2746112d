# veth0's partner eth0 in blue, and beside it entries that are no namespace
# file, each of which an open would act on: a FIFO with a writer waiting in
# its open (run.sh starts it), a file under a write lease (likewise), a
# symbolic link to /dev/ptmx, and one through a component of 300 bytes.
# own is a symbolic link into /proc, a namespace file.
ip netns add blue
ip link add veth0 address 02:00:00:00:0d:01 type veth peer name eth0 address 02:00:00:00:0d:02 netns blue
mkfifo /run/netns/a-fifo
touch /run/netns/b-leased
ln -s /dev/ptmx /run/netns/c-ptmx
ln -s "/$(printf 'x%.0s' {1..300})/net" /run/netns/d-long
ln -s /proc/self/ns/net /run/netns/own
