# Without CAP_SYS_ADMIN no namespace can be entered.
setpriv --inh-caps -sys_admin --bounding-set -sys_admin -- env -i "$LSNET"
