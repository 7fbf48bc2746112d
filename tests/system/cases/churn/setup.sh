# A host in flux: 150 links and 300 addresses in the start namespace, so each
# dump spans many datagrams, and two containers joined by veth pairs. The
# links stable0..stable3 keep their addresses throughout; run.sh adds and
# removes other links and addresses while the report runs.
{
  for i in $(seq 0 3); do
    echo "link add stable$i type ifb"
    echo "addr add 10.50.$i.1/24 dev stable$i"
  done
  for i in $(seq 0 149); do
    echo "link add fill$i type ifb"
    echo "addr add 10.60.$((i / 100)).$((i % 100 + 1))/32 dev fill$i"
    echo "addr add 10.61.$((i / 100)).$((i % 100 + 1))/32 dev fill$i"
  done
} >"$SCRATCH/fixture"
ip -batch "$SCRATCH/fixture"
for c in c1 c2; do
  ip netns add $c
  ip link add veth-$c type veth peer name eth0 netns $c
  ip -n $c addr add 10.70.${c#c}.2/24 dev eth0
done
