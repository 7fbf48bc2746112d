env -i "$LSNET"
