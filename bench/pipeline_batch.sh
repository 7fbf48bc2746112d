#!/bin/sh
# The same facts as pipeline_fast.sh prints, from ip's text form and with
# awk in place of jq: one `ip -o -4 -d -batch` per namespace (the start one,
# then the partner namespace of each veth, which ip names in `link-netns`)
# for its links, IPv4 addresses and main routes, and one awk that joins the
# addresses to their links and each veth to its partner by the partner's
# index (`@ifN`). Lighter than JSON and jq, but to print `link-netns NAME`
# (and `link-netnsid` inside the containers) each of these ip processes asks
# the id of every entry of /run/netns once: N + 1 processes of N questions.
dump() {
  printf 'link show\naddr show\nroute show table main\n' | ip -o -4 -d "$@" -batch -
}
host=$(dump) || exit 1
{
  echo "@"
  printf '%s\n' "$host"
  printf '%s\n' "$host" | sed -n 's/.* link-netns \([^ ]*\) .*/\1/p' | sort -u |
  while read -r ns; do
    echo "@ $ns"
    dump -n "$ns"
  done
} | awk '
  $1 == "@" { ns = $2; next }
  # 3: veth0001@if2: <BROADCAST,...,UP,LOWER_UP> mtu 1500 ... link/ether MAC ...
  $2 ~ /:$/ && $3 ~ /^</ {
    i = $1 + 0; name = $2; sub(/:$/, "", name)
    peer = 0
    if (match(name, /@if[0-9]+$/)) { peer = substr(name, RSTART + 3) + 0; name = substr(name, 1, RSTART - 1) }
    order[ns, ++links[ns]] = i
    mac = ""; mtu = ""; veth[ns, i] = 0
    for (f = 4; f <= NF; f++) {
      if ($f == "veth") veth[ns, i] = 1
      if ($f == "mtu") mtu = $(f + 1)
      if ($f ~ /^link\//) mac = $(f + 1)
      if ($f == "link-netns") peerns[ns, i] = $(f + 1)
    }
    state = ($3 ~ /[<,]UP[,>]/) ? "UP" : "DOWN"
    show[ns, i] = name " " mac " " mtu " " state
    ifname[ns, i] = name
    peerindex[ns, i] = peer
    next
  }
  # 3: veth0001    inet 10.200.0.5/30 scope global veth0001 ...
  $3 == "inet" { i = $1 + 0; addrs[ns, i] = addrs[ns, i] " " $4; next }
  NF { routes[ns, ++nroutes[ns]] = $0 }
  function links_of(n, indent,    k, i) {
    for (k = 1; k <= links[n]; k++) { i = order[n, k]; print indent show[n, i] addrs[n, i] }
  }
  END {
    for (k = 1; k <= links[""]; k++) {
      i = order["", k]
      print show["", i] addrs["", i]
      n = peerns["", i]
      if (!veth["", i] || n == "") continue
      p = peerindex["", i]
      if (!veth[n, p]) continue
      print "  " ifname["", i] " peer namespace " n " as " ifname[n, p] addrs[n, p]
      links_of(n, "    ")
      for (r = 1; r <= nroutes[n]; r++) print "    " routes[n, r]
    }
    for (r = 1; r <= nroutes[""]; r++) print routes["", r]
  }'
