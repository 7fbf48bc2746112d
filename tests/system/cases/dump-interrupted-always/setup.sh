# 120 links, so that the link dump spans several datagrams.
"$PYTHON" -c '
for i in range(120):
    print("link add fill%d type ifb" % i)' >"$SCRATCH/links"
ip -batch "$SCRATCH/links"
