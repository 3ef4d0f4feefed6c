#!/usr/bin/env bash
# Large-log benchmark: writes a log of a million events, reads it back and converts it
# with tonoscope-cli log2csv; in the same run Python's json module reads and writes the
# same file as the reference. Prints wall and CPU seconds and peak RSS of each, the
# ratios to Python, and each peak as a multiple of the log file's size.
#   bench/scripts/midilog_large.sh BUILD_DIR
# TONOSCOPE_MIDILOG_EVENTS changes the event count.
set -euo pipefail
build=$(cd "${1:?usage: midilog_large.sh BUILD_DIR}" && pwd)
tool="$build/bench/midi/midilog_large_tool"
cli="$build/cli/tonoscope-cli"
[[ -x "$tool" ]] || { echo "midilog_large.sh: $tool is not built" >&2; exit 1; }

count=${TONOSCOPE_MIDILOG_EVENTS:-1000000}
work=$(mktemp -d "${TMPDIR:-/tmp}/midilog_large.XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/large.midilog"

# Every measurement is a process of its own: peak RSS only ever grows, so a process
# that did two things would report the larger of them for both.
"$tool" write "$count" "$log" > "$work/figures"
"$tool" read "$log" >> "$work/figures"
"$tool" read-text "$log" >> "$work/figures"

# The reference reads bytes, as the tool does, and leaves decoding to json.
/usr/bin/python3 -c '
import json, resource, sys, time
start_rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start, start_cpu = time.perf_counter(), time.process_time()
with open(sys.argv[1], "rb") as f:
    doc = json.load(f)
seconds, cpu = time.perf_counter() - start, time.process_time() - start_cpu
events = len(doc["events"])
print(f"python_read events={events} seconds={seconds:.3f} cpu_s={cpu:.3f} "
      f"start_rss_kib={start_rss} peak_rss_kib={resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}")
' "$log" >> "$work/figures"

# Its peak includes the document it loaded first, as the tool'"'"'s includes its events.
/usr/bin/python3 -c '
import json, resource, sys, time
with open(sys.argv[1], "rb") as f:
    doc = json.load(f)
start, start_cpu = time.perf_counter(), time.process_time()
with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write(json.dumps(doc, indent=1, ensure_ascii=False))
    f.write("\n")
seconds, cpu = time.perf_counter() - start, time.process_time() - start_cpu
events = len(doc["events"])
print(f"python_write events={events} seconds={seconds:.3f} cpu_s={cpu:.3f} "
      f"peak_rss_kib={resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}")
' "$log" "$work/python.midilog" >> "$work/figures"
rm -f "$work/python.midilog"

if [[ -x "$cli" ]]; then
  # The command is timed from outside; RUSAGE_CHILDREN gives its own peak, not the timer'"'"'s.
  /usr/bin/python3 -c '
import os, resource, subprocess, sys, time
start = time.perf_counter()
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
seconds = time.perf_counter() - start
child = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"log2csv bytes={os.path.getsize(sys.argv[-1])} seconds={seconds:.3f} "
      f"cpu_s={child.ru_utime + child.ru_stime:.3f} "
      f"peak_rss_kib={resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}")
' "$cli" log2csv "$log" "$work/large.csv" >> "$work/figures"
else
  echo "midilog_large.sh: $cli is not built; log2csv skipped" >&2
fi

cat "$work/figures"
awk '
  { name[NR] = $1; for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[$1, kv[1]] = kv[2] } }
  function row(label, key, ref) {
    if (!((key, "seconds") in v)) return
    s = v[key, "seconds"]; c = v[key, "cpu_s"]; m = v[key, "peak_rss_kib"] / 1024
    f = v["write", "bytes"] / 1048576
    if (ref == "") { printf "%-24s %8.3f %8.3f %9.1f %8.2f\n", label, s, c, m, (f > 0 ? m / f : 0); return }
    rs = v[ref, "seconds"]; rc = v[ref, "cpu_s"]; rm = v[ref, "peak_rss_kib"] / 1024
    printf "%-24s %8.3f %8.3f %9.1f %8.2f %9.2f %9.2f %9.2f\n", label, s, c, m, (f > 0 ? m / f : 0),
      (rs > 0 ? s / rs : 0), (rc > 0 ? c / rc : 0), (rm > 0 ? m / rm : 0)
  }
  END {
    printf "events=%d, file %.1f MiB\n", v["write", "events"], v["write", "bytes"] / 1048576
    printf "%-24s %8s %8s %9s %8s %9s %9s %9s\n", "", "wall s", "cpu s", "peak MiB", "mem/file",
      "wall/py", "cpu/py", "mem/py"
    row("python json.dumps", "python_write", "")
    row("python json.load", "python_read", "")
    row("MidiLog write", "write", "python_write")
    row("MidiLog read (file)", "read", "python_read")
    row("MidiLog fromJsonString", "read_text", "python_read")
    row("tonoscope-cli log2csv", "log2csv", "python_read")
  }' "$work/figures"
