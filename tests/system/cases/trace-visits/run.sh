# What one run asks of the kernel, under strace: the directory and each
# entry opened once, each entry's namespace id asked in the start namespace,
# only the two partners' namespaces entered (ns3, not its second name ns4),
# each namespace read with one dump of each kind, and every socket made for
# a request (none after ns5's visit, the last entry); the checker prints one
# verdict line per rule. veth-c and veth-d need no visit: no entry is the
# start namespace. The report is shown whole.
env -i strace -f -o "$SCRATCH/trace" -s 256 -e trace=%desc,%network,%process,setns,close_range \
  "$LSNET" >"$SCRATCH/report"
echo "status $?"
cat "$SCRATCH/report"
"$PYTHON" check_visits.py "$SCRATCH/trace" /run/netns ns3 ns5
echo "checker status $?"
