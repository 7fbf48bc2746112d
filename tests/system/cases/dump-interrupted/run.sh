# A link dump that is interrupted for certain: strace holds lsnet for 2 s
# after the second datagram of its first dump (the link listing), and in
# that time links are added and removed. The kernel flags the rest of that
# dump NLM_F_DUMP_INTR. By the time the dump is made again, the churn is
# over, so the second attempt is whole: the report lists every link.
(sleep 0.5; for i in 1 2 3 4 5; do ip link add gone$i type ifb; ip link del gone$i; done) &
churn=$!
strace -f -o /dev/null -e trace=recvfrom -e inject=recvfrom:delay_exit=2000000:when=2 \
  env -i "$LSNET" >"$SCRATCH/report"
echo "status $?"
wait $churn
head -n 1 "$SCRATCH/report"
echo "link blocks: $(grep -c '^[^ ].* \(UP\|DOWN\)$' "$SCRATCH/report")"
echo "links left from the churn: $(grep -c '^gone' "$SCRATCH/report" || true)"
