# As root with every capability but CAP_SYS_PTRACE: opening another
# process's namespace file needs ptrace access to it, which a process whose
# capabilities are fewer than the target's has only with CAP_SYS_PTRACE. The
# entry cannot be opened, the partner is not found, and the line on standard
# error names what is missing (not CAP_SYS_ADMIN, which the run has);
# status 0. With every capability the partner is found through the same
# entry.
echo "== without CAP_SYS_PTRACE"
setpriv --inh-caps -sys_ptrace --bounding-set -sys_ptrace -- env -i "$LSNET"
echo "== status $?"
echo "== with every capability"
env -i "$LSNET" -iface veth0
echo "== status $?"
