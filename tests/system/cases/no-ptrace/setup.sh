# blue is the namespace of a root process, named by a symbolic link to its
# namespace file, as the manual's recipe for a container's namespace makes
# it; veth0's partner eth0 lives there. The trap ends the process with the
# case.
unshare --net sleep infinity &
holder=$!
trap 'kill $holder; wait $holder' EXIT
for _ in $(seq 100); do
  [[ $(readlink /proc/$holder/ns/net) != $(readlink /proc/self/ns/net) ]] && break
  sleep 0.05
done
ln -s /proc/$holder/ns/net /run/netns/blue
ip link add veth0 address 02:00:00:00:00:e1 type veth peer name eth0 address 02:00:00:00:00:e2 netns $holder
