# The batch lines of the uplink: ifb0 (this kernel has no dummy driver)
# with 192.0.2.10/24 and the default route via 192.0.2.1, and lo up.
uplink() {
  printf '%s\n' "link set lo up" "link add ifb0 address 02:00:00:00:ff:01 type ifb" \
    "link set ifb0 up" "addr add 192.0.2.10/24 dev ifb0" "route add default via 192.0.2.1 dev ifb0"
}

# Builds a container host in the current network namespace, which must be a
# private one with a private tmpfs on /run/netns (run.sh and micro/capture.sh
# make it so):
#   the uplink ifb0 (this kernel's stand-in for a physical port) with
#   192.0.2.10/24 and the default route via 192.0.2.1;
#   for k = 1..N the named namespace nsKKKK joined by the pair vethKKKK (here,
#   10.200.x.y+1/30) and eth0 (there, 10.200.x.y+2/30, default route via the
#   host side).
# Two ip processes for the host side and one per container, several at a
# time, so that hundreds of containers take seconds. With FIRST, the host
# already holds containers 1..FIRST-1 and the uplink, and grows to N.
#   build_host N WORKDIR [FIRST]
build_host() {
  local n=$1 work=$2 first=${3:-1} k name o3 o4
  mkdir -p "$work/batch"
  {
    if ((first == 1)); then uplink; fi
    for ((k = first; k <= n; k++)); do
      printf -v name 'ns%04d' "$k"
      echo "netns add $name"
    done
  } >"$work/batch/host-1"
  {
    for ((k = first; k <= n; k++)); do
      printf -v name '%04d' "$k"
      o3=$((k / 64)) o4=$((k % 64 * 4))
      echo "link add veth$name type veth peer name eth0 netns ns$name"
      echo "link set veth$name up"
      echo "addr add 10.200.$o3.$((o4 + 1))/30 dev veth$name"
    done
  } >"$work/batch/host-2"
  for ((k = first; k <= n; k++)); do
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
  for ((k = first; k <= n; k++)); do printf 'ns%04d\n' "$k"; done |
    xargs -P "$jobs" -I{} ip -n {} -batch "$work/batch/{}"
}

# Links and routes are numbered K = 1..2^24-1, and K's address is
# 10.(K >> 16).(K >> 8 & 255).(K & 255)/32: a /32 adds no route to the main
# table, so that the hosts below grow in one thing at a time. awk writes
# their batches, as a shell loop would take seconds a million lines.

# Grows a host of many links in the current (private) namespace: the
# uplink, then links lKKKKK (ifb, down) for K = FIRST..LAST, each with one
# IPv4 address when ADDRESSES is 1. One ip process.
#   build_links FIRST LAST ADDRESSES WORKDIR
build_links() {
  local first=$1 last=$2 addresses=$3 work=$4
  mkdir -p "$work/batch"
  {
    if ((first == 1)); then uplink; fi
    awk -v first="$first" -v last="$last" -v addresses="$addresses" 'BEGIN {
      for (k = first; k <= last; k++) {
        printf "link add l%05d type ifb\n", k
        if (addresses)
          printf "addr add 10.%d.%d.%d/32 dev l%05d\n", int(k / 65536), int(k / 256) % 256, k % 256, k
      }
    }'
  } >"$work/batch/links"
  ip -batch "$work/batch/links"
}

# Grows a host of many routes in the current (private) namespace: the
# uplink, then routes K = FIRST..LAST in the main table, each a /32 over
# ifb0. One ip process.
#   build_routes FIRST LAST WORKDIR
build_routes() {
  local first=$1 last=$2 work=$3
  mkdir -p "$work/batch"
  {
    if ((first == 1)); then uplink; fi
    awk -v first="$first" -v last="$last" 'BEGIN {
      for (k = first; k <= last; k++)
        printf "route add 10.%d.%d.%d/32 dev ifb0\n", int(k / 65536), int(k / 256) % 256, k % 256
    }'
  } >"$work/batch/routes"
  ip -batch "$work/batch/routes"
}
