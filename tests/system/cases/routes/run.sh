env -i "$LSNET" -iface none
