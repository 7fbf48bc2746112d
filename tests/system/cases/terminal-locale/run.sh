# A terminal in a locale whose character set is not UTF-8 is taken to show
# a character a byte: every byte 0x80..0x9f of a name is shown as "?"
# there, also inside valid UTF-8, on standard output and in standard
# error's line alike. In a UTF-8 locale, and into a file or a pipe, the
# names stay as they are. The locale is that of LC_ALL, else LC_CTYPE, else
# LANG. Colour is off, so the names stand alone.
for locale in "LC_ALL=C" "LC_ALL=C.UTF-8" "LANG=C.UTF-8 LC_CTYPE=C" "LANG=C.UTF-8"; do
  echo "== $locale, standard output a terminal"
  # shellcheck disable=SC2086 # the assignments are words of their own
  $PTY env -i TERM=dumb NO_COLOR=1 $locale "$LSNET"
  echo "== status $?"
done
echo "== LC_ALL=C, into a file"
env -i LC_ALL=C "$LSNET"
echo "== status $?"
# The search fails at the entry's open for want of descriptors (as in
# stderr-control-names), so standard error names the link and the entry.
for locale in "LC_ALL=C" "LC_ALL=C.UTF-8"; do
  echo "== $locale, standard output and standard error a terminal"
  $PTY --stderr bash -c "ulimit -n 5; exec env -i TERM=dumb NO_COLOR=1 $locale \"\$0\"" "$LSNET_STATIC" | tail -n 1
  echo "== status ${PIPESTATUS[0]}"
done
echo "== LC_ALL=C, standard error into a pipe"
(exec 2>&1 >/dev/null; ulimit -n 5; exec env -i LC_ALL=C "$LSNET_STATIC") | cat
echo "== status ${PIPESTATUS[0]}"
