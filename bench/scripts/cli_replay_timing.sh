#!/usr/bin/env bash
# Replay timing: tonoscope-cli play sends a log of 10,000 messages with irregular
# spacing into jack_midi_dump, whose frame stamps give each message's time as JACK
# saw it. In the same run a bare python3-rtmidi player sends the same schedule as
# the reference. Prints messages lost, the mean, 99th percentile and highest
# deviation of each gap from the log's spacing beside the JACK period, the drift
# from the log's time line, and the ratio to the reference.
#   bench/scripts/cli_replay_timing.sh BUILD_DIR
# TONOSCOPE_REPLAY_EVENTS (default 10000) shortens the run.
set -euo pipefail
build=$(cd "${1:?usage: cli_replay_timing.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
cli="$build/cli/tonoscope-cli"
[[ -x "$cli" ]] || { echo "cli_replay_timing.sh: $cli is not built" >&2; exit 1; }
/usr/bin/python3 -c 'import rtmidi' || { echo "Debian python3-rtmidi missing" >&2; exit 1; }

if [[ -z "${JACK_DEFAULT_SERVER:-}" ]]; then
  trap '' PIPE # see engine_ingest.sh
  exec "$root/tests/support/with_jack_server.sh" "$0" "$build"
fi
export TONOSCOPE_MIDI_BACKEND=jack

events=${TONOSCOPE_REPLAY_EVENTS:-10000}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The log: notes and controllers with gaps from 0 to 8 ms (mean 4 ms), seeded.
/usr/bin/python3 - "$events" "$tmp/take.midilog" "$tmp/schedule.txt" <<'PY'
import json, random, sys, datetime
count, log_path, schedule_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
rng = random.Random(15)
start = datetime.datetime(2025, 1, 31, 14, 3, 7)
at_us, events, schedule = 0, [], []
for i in range(count):
    at_us += rng.choice([0, 0, 500, 1000, 2500, 4000, 6000, 8000, 8000, 10000])
    raw = [0x90 | (i % 16), 36 + i % 60, 1 + i % 127] if i % 3 else [0xB0, 1, i % 128]
    when = start + datetime.timedelta(microseconds=at_us)
    events.append({"seq": i + 1, "time": when.isoformat(timespec="microseconds"), "kind": "x",
                   "deltaMs": 0.0, "raw": raw, "source": "bench", "destination": ""})
    schedule.append("%d %s" % (at_us, " ".join("%02x" % b for b in raw)))
events.reverse()
json.dump({"format": "tonoscope-log", "version": 1, "app": "Tonoscope", "appVersion": "bench",
           "savedAt": start.isoformat(), "events": events}, open(log_path, "w"), indent=1)
open(schedule_path, "w").write("\n".join(schedule) + "\n")
PY

reference='
import sys, time, rtmidi
schedule = [line.split(" ", 1) for line in open(sys.argv[1]).read().splitlines()]
out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name="py-play")
while "midi-monitor:input" not in out.get_ports():
    time.sleep(0.02)
out.open_port(out.get_ports().index("midi-monitor:input"))
time.sleep(0.5)
start = time.monotonic()
for at_us, hexbytes in schedule:
    left = start + int(at_us) / 1e6 - time.monotonic()
    if left > 0:
        time.sleep(left)
    out.send_message([int(b, 16) for b in hexbytes.split()])
time.sleep(0.5)
'

# Compares the frames jack_midi_dump printed with the schedule (48 frames per ms).
analyse() {
  /usr/bin/python3 - "$tmp/schedule.txt" "$tmp/$1.dump" "$1" <<'PY'
import re, sys
schedule = [line.split(" ", 1) for line in open(sys.argv[1]).read().splitlines()]
def message(rest):
    tokens = []
    for token in rest.split():
        if not re.fullmatch("[0-9a-f]{2}", token):
            break
        tokens.append(token)
    return " ".join(tokens)
got = [(int(m.group(1)), message(m.group(2))) for m in re.finditer(r"^\s*(\d+): (.*)$", open(sys.argv[2]).read(), re.M)]
label = sys.argv[3]
# Matched in order, so a lost message costs only itself.
pairs, j = [], 0
for frame, bytes_ in got:
    k = j
    while k < len(schedule) and schedule[k][1] != bytes_:
        k += 1
    if k == len(schedule):
        continue
    pairs.append((frame / 48.0, int(schedule[k][0]) / 1000.0))
    j = k + 1
lost = len(schedule) - len(pairs)
if len(pairs) < 2:
    print("%-9s received %d of %d messages" % (label, len(got), len(schedule)))
    sys.exit(0)
# Spacing: each gap as JACK stamped it against the log's gap.
gaps = sorted(abs((b[0] - a[0]) - (b[1] - a[1])) for a, b in zip(pairs, pairs[1:]))
# Drift: each message against the log's time since the first; it also holds how far
# the dummy driver's frame clock strays from the wall clock on a loaded machine.
drift = [abs((p[0] - pairs[0][0]) - (p[1] - pairs[0][1])) for p in pairs]
mean = sum(gaps) / len(gaps)
print("%-9s messages=%d lost=%d spacing_deviation_ms mean=%.3f p99=%.3f highest=%.3f drift_ms mean=%.1f highest=%.1f" % (
    label, len(pairs), lost, mean, gaps[int(len(gaps) * 0.99)], gaps[-1], sum(drift) / len(drift), max(drift)))
open(sys.argv[2] + ".mean", "w").write("%f" % mean)
PY
}

run_player() {
  local label=$1; shift
  jack_midi_dump -a > "$tmp/$label.dump" 2>&1 &
  local dump=$!
  for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -q '^midi-monitor:input$' && break; sleep 0.05; done
  "$@"
  sleep 0.5
  kill "$dump"; wait "$dump" 2>/dev/null || true
  grep -v '^ *[0-9]*: ' "$tmp/$label.dump" | grep -v '^$' | sed "s/^/$label (jack_midi_dump): /" | head -n 5 || true
  analyse "$label"
}

echo "JACK period: 256 frames at 48 kHz = 5.333 ms; ${events} messages over $(tail -n 1 "$tmp/schedule.txt" | cut -d' ' -f1 | awk '{ printf "%.1f", $1 / 1e6 }') s"
run_player python /usr/bin/python3 -c "$reference" "$tmp/schedule.txt"
run_player play "$cli" play "$tmp/take.midilog" jack:midi-monitor:input
awk 'FNR == 1 { v[FILENAME] = $1 } END { for (f in v) if (f ~ /python/) r = v[f]; else p = v[f]; if (r > 0) printf "ratio   play/python mean spacing deviation=%.2f\n", p / r }' \
  "$tmp/python.dump.mean" "$tmp/play.dump.mean"
