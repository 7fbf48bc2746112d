env -i "$LSNET" -iface veth0
$PTY env -i TERM=dumb "$LSNET" -iface veth0
