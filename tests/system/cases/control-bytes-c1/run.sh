# Into a file every byte of a name stays as it is; on a terminal each C1
# control shows as "?": one "?" for the two bytes of its UTF-8 form, one for
# each byte 0x80..0x9F that is part of no valid UTF-8 sequence, while valid
# UTF-8 stays unchanged and C0 controls become "?" as before. That is a
# terminal whose locale is UTF-8 (terminal-locale has the others). Colour is
# off (NO_COLOR, and TERM=dumb as in control-bytes), so the names stand
# alone.
echo "== file"
env -i "$LSNET"
echo "== status $?"
echo "== terminal"
$PTY env -i TERM=dumb NO_COLOR=1 LC_ALL=C.UTF-8 "$LSNET"
echo "== status $?"
