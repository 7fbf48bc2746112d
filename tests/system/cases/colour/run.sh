echo "== pty xterm-256color"
$PTY env -i TERM=xterm-256color "$LSNET" -iface eth0
echo "== file, CLICOLOR_FORCE=1"
env -i CLICOLOR_FORCE=1 "$LSNET" -iface eth0
echo "== pty, NO_COLOR=1 CLICOLOR_FORCE=1"
$PTY env -i NO_COLOR=1 CLICOLOR_FORCE=1 TERM=xterm-256color "$LSNET" -iface eth0
echo "== pty, CI=true"
$PTY env -i CI=true TERM=xterm-256color "$LSNET" -iface eth0
echo "== file, TERM=xterm-256color COLORTERM=truecolor"
env -i TERM=xterm-256color COLORTERM=truecolor "$LSNET" -iface eth0
