# Standard output is a non-blocking pipe that is read slowly, so lsnet's
# writes meet a full pipe (EAGAIN) again and again. It must wait until the
# pipe takes more and go on: the reader gets the whole report, byte for byte
# what a run into a file writes, with status 0 and nothing on standard error.
env -i "$LSNET" >"$SCRATCH/file"
echo "== report into a file: status $?, $(wc -l <"$SCRATCH/file") lines, $(wc -c <"$SCRATCH/file") bytes"
timeout 25 "$PYTHON" slow_reader.py "$SCRATCH/piped" env -i "$LSNET"
echo "== through the slow non-blocking pipe: status $?, $(wc -c <"$SCRATCH/piped") bytes"
if cmp -s "$SCRATCH/file" "$SCRATCH/piped"; then echo "same as into the file: yes"; else echo "same as into the file: no"; fi
