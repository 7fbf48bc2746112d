# Without CAP_SYS_ADMIN no namespace can be entered: blue opens, but setns
# fails with EPERM. The partner is not found, the rest of the report is
# whole, and the run says once why the search was not complete; that alone
# is no failure (status 0).
setpriv --inh-caps -sys_admin --bounding-set -sys_admin -- env -i "$LSNET"
