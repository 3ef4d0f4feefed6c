#!/usr/bin/env bash
# Hostile-file benchmark: tonoscope-cli log2csv given 100 MB that are no log
# (random bytes, nested arrays, nesting inside an event member) and, as the
# reference in the same run, a well-formed log of about the same size. Prints
# for each the exit status, the message, seconds and peak RSS, and the peak
# as a multiple of the file size and of the reference's peak.
#   bench/scripts/hostile_files.sh BUILD_DIR
# TONOSCOPE_HOSTILE_MB changes the size (default 100).
set -euo pipefail
build=$(cd "${1:?usage: hostile_files.sh BUILD_DIR}" && pwd)
cli="$build/cli/tonoscope-cli"
[[ -x "$cli" ]] || { echo "hostile_files.sh: $cli is not built" >&2; exit 1; }
megabytes=${TONOSCOPE_HOSTILE_MB:-100}
work=$(mktemp -d "${TMPDIR:-/tmp}/hostile_files.XXXXXX")
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" "$megabytes" <<'PY'
import os, random, sys
work, size = sys.argv[1], int(sys.argv[2]) * 1_000_000
random.seed(20261216)
with open(os.path.join(work, "random.midilog"), "wb") as f:
    f.write(random.randbytes(size))
with open(os.path.join(work, "nested.midilog"), "w") as f:
    f.write("[" * size)
half = (size - 100) // 2
with open(os.path.join(work, "nested-member.midilog"), "w") as f:
    f.write('{"format": "tonoscope-log", "events": [{"seq": 1, "x": ' + "[" * half + "]" * half + "}]}")
event = ('{"seq": %d, "kind": "note_on", "channel": 0, "note": 60, "velocity": 100, "deltaMs": 0.5, '
         '"raw": [144, 60, 100], "source": "Keys", "destination": ""}')
with open(os.path.join(work, "reference.midilog"), "w") as f:
    f.write('{"format": "tonoscope-log", "version": 1, "events": [')
    written, seq = 0, 0
    while written < size:
        text = ("," if seq else "") + event % seq
        f.write(text)
        written += len(text)
        seq += 1
    f.write("]}")
PY

printf "%-22s %8s %5s %9s %10s %9s %9s  %s\n" file MB exit seconds "peak MiB" "peak/file" "peak/ref" message
for name in reference random nested nested-member; do
  /usr/bin/python3 - "$cli" "$work/$name.midilog" "$work/out.csv" <<'PY'
import os, resource, subprocess, sys, time
cli, log, out = sys.argv[1:]
start = time.perf_counter()
done = subprocess.run([cli, "log2csv", log, out], capture_output=True, text=True)
seconds = time.perf_counter() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
size = os.path.getsize(log) / 1e6
name = os.path.basename(log)
if name == "reference.midilog":
    open(os.path.join(os.path.dirname(log), "reference-peak"), "w").write(str(peak))
reference = float(open(os.path.join(os.path.dirname(log), "reference-peak")).read())
message = done.stderr.strip().rsplit(": ", 1)[-1] if done.returncode else f"{os.path.getsize(out)} bytes of CSV"
print(f"{name:22s} {size:8.1f} {done.returncode:5d} {seconds:9.2f} {peak:10.1f} {peak / size:9.2f} "
      f"{peak / reference:9.2f}  {message}")
PY
  rm -f "$work/out.csv"
done
