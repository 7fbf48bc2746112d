#!/bin/sh
# The same facts as lsnet's report, gathered with iproute2 and a shell loop:
# the links (ip names each veth's partner namespace), their IPv4 addresses,
# for each veth the links, addresses and routes of its partner's namespace,
# and the main IPv4 routes.
links=$(ip -o link show) || exit 1
printf '%s\n' "$links"
ip -o -4 addr show
printf '%s\n' "$links" | sed -n 's/^[0-9]*: \([^@:]*\)@[^ ]*: .* link-netns \([^ ]*\).*/\1 \2/p' |
while read -r veth ns; do
  echo "$veth peer namespace $ns"
  ip -n "$ns" -o link show
  ip -n "$ns" -o -4 addr show
  ip -n "$ns" -4 route show table main
done
ip -4 route show table main
