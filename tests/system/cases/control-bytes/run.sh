env -i "$LSNET"
$PTY env -i TERM=dumb "$LSNET"
