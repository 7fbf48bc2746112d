# Links and addresses come and go in the start namespace and inside c1 while
# the report runs 20 times. Every run must end by itself with a whole
# report, every line of which has one of the report's shapes: status 0 with
# nothing on standard error, or, when a dump stayed interrupted on every
# attempt and was used as it came, status 1 with the one line
# "lsnet: incomplete report: WHAT: results may be incomplete or
# inconsistent" (perhaps with " (and N more)"). An interruption no longer
# ends the run early. How many runs still lacked an address line of a link
# whose addresses never change, and how many said they were incomplete, is
# noted, not asserted: it depends on the machine.
stop=$SCRATCH/stop
churn() {  # $1: the ip prefix (empty or "-n c1"), $2: a tag for names
  local round=0
  while [[ ! -e $stop ]] && ((round < 3000)); do
    { for i in 0 1 2 3 4 5 6 7; do
        echo "link add churn$2$i type ifb"
        echo "addr add 10.80.$round.$((i + 1))/32 dev fill$((i * 10))"
      done
      for i in 0 1 2 3 4 5 6 7; do
        echo "link del churn$2$i"
        echo "addr del 10.80.$round.$((i + 1))/32 dev fill$((i * 10))"
      done; } | ip $1 -force -batch - 2>/dev/null
    round=$(( (round + 1) % 250 ))
  done
}
ip -n c1 -batch - <<<"$(for i in $(seq 0 79); do echo "link add fill$i type ifb"; done)"
timeout 100 bash -c "$(declare -f churn); stop=$stop; churn '' s" &
a=$!
timeout 100 bash -c "$(declare -f churn); stop=$stop; churn '-n c1' n" &
b=$!
incomplete_line='lsnet: incomplete report: .+: results may be incomplete or inconsistent( \(and [0-9]+ more\))?'
lost=0 incomplete=0
for run in $(seq 1 20); do
  timeout 30 env -i "$LSNET" >"$SCRATCH/report" 2>"$SCRATCH/err"
  status=$?
  if ((status == 124)); then echo "run $run hung"; continue; fi
  if grep -q '^Error listing links' "$SCRATCH/report"; then
    echo "run $run ended early:"; head -n 1 "$SCRATCH/report"; continue
  fi
  if ((status == 1)) && (($(wc -l <"$SCRATCH/err") == 1)) && grep -Eqx "$incomplete_line" "$SCRATCH/err"; then
    incomplete=$((incomplete + 1))
  else
    ((status == 0)) || echo "run $run: status $status"
    [[ -s $SCRATCH/err ]] && { echo "run $run wrote to standard error:"; cat "$SCRATCH/err"; }
  fi
  "$PYTHON" check_report.py "$SCRATCH/report" >"$SCRATCH/check" || { echo "run $run: malformed report"; cat "$SCRATCH/check"; }
  grep -qx lost "$SCRATCH/check" && lost=$((lost + 1))
done
touch "$stop"
wait $a $b
echo "20 runs checked"
echo "runs that lacked a fixed address line: $lost; runs that said they were incomplete: $incomplete" >>"$NOTES"
