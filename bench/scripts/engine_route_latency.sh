#!/usr/bin/env bash
# Route latency: jack_midi_latency_test measures a round trip through a Tonoscope route
# (its output port -> engine input -> engine output -> its input port) and, in the same
# run, through a minimal python3-rtmidi pass-through doing the same forwarding. (A direct
# connection of the tester's own ports is no reference: the tester never starts on it.)
# Then TONOSCOPE_LATENCY_ATTEMPTS short runs of each under load count the runs that lost
# a message.
#   bench/scripts/engine_route_latency.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: engine_route_latency.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
probe="$build/bench/engine/engine_jack_probe"
[[ -x "$probe" ]] || { echo "engine_route_latency.sh: $probe is not built" >&2; exit 1; }
command -v jack_midi_latency_test >/dev/null || { echo "jack_midi_latency_test missing (package jackd2)" >&2; exit 1; }
/usr/bin/python3 -c 'import rtmidi' || { echo "Debian python3-rtmidi missing" >&2; exit 1; }

if [[ -z "${JACK_DEFAULT_SERVER:-}" ]]; then
  # jackd dies of SIGPIPE when it notifies a client that vanished without closing, and
  # then never unregisters its name; an ignored SIGPIPE is inherited through exec.
  trap '' PIPE
  exec "$root/tests/support/with_jack_server.sh" "$0" "$build"
fi

samples=${TONOSCOPE_LATENCY_SAMPLES:-1000}
out=jack_midi_latency_test:out
in=jack_midi_latency_test:in
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

passthrough='
import sys, time, rtmidi
src, dst = sys.argv[1], sys.argv[2]
midi_in = rtmidi.MidiIn(rtmidi.API_UNIX_JACK, name="py-pass")
midi_out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name="py-pass")
midi_in.ignore_types(sysex=False, timing=False, active_sense=False)
while src not in midi_in.get_ports() or dst not in midi_out.get_ports():
    time.sleep(0.02)
midi_out.open_port(midi_out.get_ports().index(dst))
midi_in.set_callback(lambda event, _: midi_out.send_message(event[0]))
midi_in.open_port(midi_in.get_ports().index(src))
print("routed", flush=True)
sys.stdin.read()
'

# One run of the latency test against a forwarder; the forwarder stays up (its stdin
# held open) until the test ends.
run_once() {
  local label=$1; shift
  rm -f "$tmp/hold"
  mkfifo "$tmp/hold"
  jack_midi_latency_test -s "$samples" > "$tmp/$label.txt" 2>&1 &
  local tester=$!
  "$@" < "$tmp/hold" > "$tmp/$label.forwarder" 2>&1 &
  local forwarder=$!
  exec 9> "$tmp/hold"
  wait "$tester" || true
  exec 9>&-
  wait "$forwarder" || true
}

# A forwarder that loses a message makes the test time out without figures; such runs
# are reported and retried, up to three attempts.
measure() {
  local label=$1
  for attempt in 1 2 3; do
    run_once "$@"
    echo "--- $label (attempt $attempt)"
    grep -Ei 'latency|jitter|messages|xrun|timed out|error' "$tmp/$label.txt" || cat "$tmp/$label.txt"
    if grep -q 'Average latency' "$tmp/$label.txt"; then break; fi
  done
}

# Losses: ATTEMPTS short runs each, while two busy processes load the machine; a run
# that ends without figures lost a message on the way.
losses() {
  local label=$1 lost=0
  for _ in $(seq "$attempts"); do
    run_once "$@"
    grep -q 'Average latency' "$tmp/$label.txt" || lost=$((lost + 1))
  done
  echo "--- $label under load: $lost of $attempts runs lost a message"
}

echo "JACK period: 256 frames at 48 kHz = 5.33 ms"
measure python-rtmidi /usr/bin/python3 -c "$passthrough" "$out" "$in"
measure tonoscope-route "$probe" route-engine "$out" "$in"

attempts=${TONOSCOPE_LATENCY_ATTEMPTS:-30}
samples=200
load=()
for _ in 1 2; do nice -n 5 sha256sum /dev/zero & load+=($!); done
losses python-rtmidi /usr/bin/python3 -c "$passthrough" "$out" "$in"
losses tonoscope-route "$probe" route-engine "$out" "$in"
kill "${load[@]}" 2>/dev/null || true
