env -i "$LSNET" -iface veth0
