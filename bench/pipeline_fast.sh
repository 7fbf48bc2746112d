#!/bin/sh
# The quickest way to the same facts with iproute2 that an administrator
# would write: one `ip -j -batch` per namespace (the start one and each
# named one) for its links, IPv4 addresses and IPv4 routes, and one jq that
# matches each veth to its partner (by the partner namespace's id and the
# partner's index) and prints the report. No namespace is read twice.
dump() {
  printf 'link show\naddr show\nroute show table main\n' | ip -4 -j -d "$@" -batch -
}
netns=$(ip -j netns list) || exit 1
{
  echo '"@netns"'
  printf '%s\n' "${netns:-[]}"
  echo '"@host"'
  dump || exit 1
  printf '%s\n' "$netns" | grep -o '"name":"[^"]*"' | cut -d'"' -f4 |
  while read -r ns; do
    printf '"%s"\n' "$ns"
    dump -n "$ns"
  done
} | jq -nr '
  def addrs: [.addr_info[]? | "\(.local)/\(.prefixlen)"] | join(" ");
  def state: if (.flags | index("UP")) then "UP" else "DOWN" end;
  def links($l; $a):
    ($a | map({key: (.ifindex | tostring), value: .}) | from_entries) as $by
    | $l[] | . + {addr_info: $by[.ifindex | tostring].addr_info};
  def show: "\(.ifname) \(.address // "") \(.mtu) \(state) \(addrs)";
  def route: "\(.dst) via \(.gateway // "") dev \(.dev // "") src \(.prefsrc // "")";
  # The dumps arrive as: a namespace name (a JSON string), then its arrays.
  (reduce inputs as $v ({}; if ($v | type) == "string" then .cur = $v else .[.cur] += [$v] end)) as $all
  | ($all["@netns"][0] | map({key: (.id // -1 | tostring), value: .name}) | from_entries) as $names
  | $all["@host"] as [$hl, $ha, $hr]
  | (links($hl; $ha)
     | show,
       (select(.linkinfo.info_kind == "veth" and .link_netnsid != null) as $veth
        | ($names[$veth.link_netnsid | tostring] // empty) as $ns
        | $all[$ns] as [$l, $a, $r]
        | [links($l; $a)] as $there
        | ($there[] | select(.ifindex == $veth.link_index)) as $peer
        | "  \($veth.ifname) peer namespace \($ns) as \($peer.ifname) \($peer | addrs)",
          ($there[] | "    " + show), ($r[] | "    " + route))),
    ($hr[] | route)'
