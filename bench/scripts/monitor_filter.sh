#!/usr/bin/env bash
# Monitor filter and search benchmark: the cost of one redraw of the Monitor panel
# (offscreen) when nothing changed, after a filter change and after each search
# keystroke, on 5,000 live events and on a large .midilog opened in the panel; for
# the file also the time from the open command to the first frame and the peak RSS.
# References of the same run: reading the same file alone (midilog_large_tool read)
# and a bare substring scan over texts made beforehand.
#   bench/scripts/monitor_filter.sh BUILD_DIR
# TONOSCOPE_MIDILOG_EVENTS changes the file's event count (default 1,000,000).
set -euo pipefail
build=$(cd "${1:?usage: monitor_filter.sh BUILD_DIR}" && pwd)
probe="$build/bench/monitor/monitor_filter_probe"
tool="$build/bench/midi/midilog_large_tool"
for exe in "$probe" "$tool"; do
  [[ -x "$exe" ]] || { echo "monitor_filter.sh: $exe is not built" >&2; exit 1; }
done

export QT_QPA_PLATFORM=offscreen
count=${TONOSCOPE_MIDILOG_EVENTS:-1000000}
work=$(mktemp -d "${TMPDIR:-/tmp}/monitor_filter.XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/large.midilog"

"$tool" write "$count" "$log" > /dev/null
# Each in a process of its own: peak RSS never goes down.
"$tool" read "$log" > "$work/figures"
"$probe" live >> "$work/figures"
"$probe" file "$log" >> "$work/figures"
cat "$work/figures"

awk '
  { for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[$1, kv[1]] = kv[2] } }
  function mib(kib) { return kib / 1024 }
  END {
    printf "%-34s %12s %12s\n", "Monitor redraw (ms)", "live", "file"
    printf "%-34s %12s %12s\n", "events", v["live", "events"], v["file", "events"]
    printf "%-34s %12.3f %12.3f\n", "nothing changed: UI update", v["live", "idle_apply_ms"], v["file", "idle_apply_ms"]
    printf "%-34s %12.2f %12.2f\n", "nothing changed: repaint", v["live", "idle_repaint_ms"], v["file", "idle_repaint_ms"]
    printf "%-34s %12d %12d\n", "nothing changed: lists recomputed", v["live", "idle_recomputed"], v["file", "idle_recomputed"]
    printf "%-34s %12.2f %12.2f\n", "filter change: update (median)", v["live", "filter_ms"], v["file", "filter_ms"]
    printf "%-34s %12.2f %12.2f\n", "filter change: repaint (median)", v["live", "filter_repaint_ms"], v["file", "filter_repaint_ms"]
    printf "%-34s %12.2f %12.2f\n", "first search keystroke: update", v["live", "first_key_ms"], v["file", "first_key_ms"]
    printf "%-34s %12.2f %12.2f\n", "search keystroke: update (median)", v["live", "key_ms"], v["file", "key_ms"]
    printf "%-34s %12.2f %12.2f\n", "search keystroke: update (max)", v["live", "key_max_ms"], v["file", "key_max_ms"]
    printf "%-34s %12.2f %12.2f\n", "search keystroke: repaint (median)", v["live", "key_repaint_ms"], v["file", "key_repaint_ms"]
    printf "%-34s %12.3f %12.3f\n", "reference: bare scan per keystroke", v["live", "bare_key_ms"], v["file", "bare_key_ms"]
    if (v["live", "bare_key_ms"] > 0 && v["file", "bare_key_ms"] > 0)
      printf "%-34s %12.1f %12.1f\n", "keystroke / bare scan", v["live", "key_ms"] / v["live", "bare_key_ms"], v["file", "key_ms"] / v["file", "bare_key_ms"]
    printf "\n%-34s %12.0f\n", "file: open to first frame (ms)", v["file", "open_ms"]
    printf "%-34s %12.0f\n", "reference: MidiLog read alone (ms)", v["read", "seconds"] * 1000
    if (v["read", "seconds"] > 0)
      printf "%-34s %12.2f\n", "open / read alone", v["file", "open_ms"] / (v["read", "seconds"] * 1000)
    printf "%-34s %12.1f\n", "file: peak RSS after open (MiB)", mib(v["file", "open_rss_kib"])
    printf "%-34s %12.1f\n", "file: peak RSS after search (MiB)", mib(v["file", "search_rss_kib"])
    printf "%-34s %12.1f\n", "reference: read alone peak (MiB)", mib(v["read", "peak_rss_kib"])
    printf "%-34s %12.1f\n", "live: peak RSS after search (MiB)", mib(v["live", "search_rss_kib"])
  }' "$work/figures"
