# Builds a container host in the current network namespace, which must be a
# private one with a private tmpfs on /run/netns (run.sh and micro/capture.sh
# make it so):
#   the uplink ifb0 (this kernel's stand-in for a physical port) with
#   192.0.2.10/24 and the default route via 192.0.2.1;
#   for k = 1..N the named namespace nsKKKK joined by the pair vethKKKK (here,
#   10.200.x.y+1/30) and eth0 (there, 10.200.x.y+2/30, default route via the
#   host side).
# Two ip processes for the host side and one per container, several at a
# time, so that hundreds of containers take seconds.
#   build_host N WORKDIR
build_host() {
  local n=$1 work=$2 k name o3 o4
  mkdir -p "$work/batch"
  {
    echo "link set lo up"
    echo "link add ifb0 address 02:00:00:00:ff:01 type ifb"
    echo "link set ifb0 up"
    echo "addr add 192.0.2.10/24 dev ifb0"
    echo "route add default via 192.0.2.1 dev ifb0"
    for ((k = 1; k <= n; k++)); do
      printf -v name 'ns%04d' "$k"
      echo "netns add $name"
    done
  } >"$work/batch/host-1"
  {
    for ((k = 1; k <= n; k++)); do
      printf -v name '%04d' "$k"
      o3=$((k / 64)) o4=$((k % 64 * 4))
      echo "link add veth$name type veth peer name eth0 netns ns$name"
      echo "link set veth$name up"
      echo "addr add 10.200.$o3.$((o4 + 1))/30 dev veth$name"
    done
  } >"$work/batch/host-2"
  for ((k = 1; k <= n; k++)); do
    printf -v name 'ns%04d' "$k"
    o3=$((k / 64)) o4=$((k % 64 * 4))
    printf '%s\n' "link set lo up" "link set eth0 up" \
      "addr add 10.200.$o3.$((o4 + 2))/30 dev eth0" \
      "route add default via 10.200.$o3.$((o4 + 1)) dev eth0" >"$work/batch/$name"
  done
  ip -batch "$work/batch/host-1"
  ip -batch "$work/batch/host-2"
  local jobs
  jobs=$(nproc)
  ((jobs > 8)) && jobs=8
  for ((k = 1; k <= n; k++)); do printf 'ns%04d\n' "$k"; done |
    xargs -P "$jobs" -I{} ip -n {} -batch "$work/batch/{}"
}
