$PTY env -i TERM=xterm-256color "$LSNET" -iface veth0
