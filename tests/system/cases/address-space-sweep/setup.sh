# A partner found in blue with its addresses and routes, and 2,000 entries
# with long names before it, which the search holds at once: memory is
# wanted at every stage of the run, from the first link dump to the last
# line.
ip link set lo up
ip netns add blue
ip link add veth0 address 02:00:00:00:0a:01 type veth peer name eth0 address 02:00:00:00:0a:02 netns blue
ip link set veth0 up
ip addr add 10.0.0.1/24 dev veth0
ip -n blue link set eth0 up
ip -n blue addr add 10.0.0.2/24 dev eth0
for i in $(seq 1 20); do ip link add "ifb$i" type ifb; ip addr add "10.1.$i.1/24" dev "ifb$i"; done
"$PYTHON" -c '
for i in range(2000):
    open("/run/netns/a%04d-%s" % (i, "n" * 200), "w").close()'
