#!/usr/bin/env bash
# Record memory: a JACK peer sends Control Changes at 10,000/s and tonoscope-cli record
# saves them; its resident memory is sampled every second. In the same run the same
# stream goes to tonoscope-cli dump (same engine and fetching, nothing kept) as the
# reference. Prints messages sent, recorded and dropped, memory over time and the ratio.
#   bench/scripts/cli_record_memory.sh BUILD_DIR
# TONOSCOPE_RECORD_SECONDS (default 60) shortens the run.
set -euo pipefail
build=$(cd "${1:?usage: cli_record_memory.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
probe="$build/bench/engine/engine_jack_probe"
cli="$build/cli/tonoscope-cli"
for exe in "$probe" "$cli"; do
  [[ -x "$exe" ]] || { echo "cli_record_memory.sh: $exe is not built" >&2; exit 1; }
done

if [[ -z "${JACK_DEFAULT_SERVER:-}" ]]; then
  trap '' PIPE # see engine_ingest.sh
  exec "$root/tests/support/with_jack_server.sh" "$0" "$build"
fi
export TONOSCOPE_MIDI_BACKEND=jack

rate=10000
seconds=${TONOSCOPE_RECORD_SECONDS:-60}
count=$((rate * seconds))
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# Runs tonoscope-cli with the given command while the source sends; prints one line of
# memory figures (KiB) labelled $1 and leaves the command's standard error in $tmp/$1.err.
measure() {
  local label=$1; shift
  "$probe" cc-source "$rate" "$count" &
  local source=$!
  for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -q '^cc-source:out$' && break; sleep 0.05; done
  "$cli" "$@" --count "$count" --seconds $((seconds + 30)) jack:cc-source:out >/dev/null 2>"$tmp/$label.err" &
  local reader=$!
  local samples=() peak=0 kib
  while kill -0 "$reader" 2>/dev/null; do
    kib=$(rss_kib "$reader")
    [[ -n "$kib" && "$kib" -gt 0 ]] && samples+=("$kib") && ((kib > peak)) && peak=$kib
    sleep 1
  done
  wait "$reader" || echo "$label: tonoscope-cli failed: $(cat "$tmp/$label.err")"
  wait "$source" || true
  local n=${#samples[@]}
  if ((n < 3)); then echo "$label: too short to sample (${n} samples)"; return; fi
  printf '%-7s rss_kib first=%d quarter=%d half=%d last=%d peak=%d samples=%d\n' "$label" \
    "${samples[1]}" "${samples[$((n / 4))]}" "${samples[$((n / 2))]}" "${samples[$((n - 1))]}" "$peak" "$n"
  echo "$label peak=$peak" >> "$tmp/peaks"
}

echo "rate=${rate}/s seconds=${seconds} messages=${count}"
measure dump dump
measure record record "$tmp/take.midilog"
echo "record: $(tail -n 1 "$tmp/record.err")"
echo "file: $(du -k "$tmp/take.midilog" | cut -f1) KiB, $(grep -c '"seq"' "$tmp/take.midilog") events"
awk -F'peak=' '{ p[$1] = $2 } END { if (p["dump "] > 0) printf "ratio   record/dump peak rss=%.2f\n", p["record "] / p["dump "] }' "$tmp/peaks"
