#!/usr/bin/env bash
# Monitor flood benchmark: a JACK client floods a monitored input at 1k, 10k and
# 50k messages/s for TONOSCOPE_FLOOD_SECONDS (default 10) while the Monitor panel
# is shown offscreen. For each rate it prints the draining cycle and, as the
# reference in the same run, the one-request cycle of 50 events (limits=50/50):
# share of messages that entered the buffer, lag from the sending JACK cycle to
# the row, UI time of each cycle's update and of a repaint (also with 5000 rows).
# Then a soak: TONOSCOPE_SOAK_RATE (default 100000) messages/s for
# TONOSCOPE_SOAK_SECONDS (default 60) with the panel repainting on its own; it
# prints resident memory every 5 s, received and dropped against sent, and how
# quickly a key press and a timer are answered, idle (reference) and flooded.
# It fails when a message is neither received nor counted as dropped.
#   bench/scripts/monitor_flood.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: monitor_flood.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
probe="$build/bench/monitor/monitor_flood_probe"
[[ -x "$probe" ]] || { echo "monitor_flood.sh: $probe is not built" >&2; exit 1; }

if [[ -z "${JACK_DEFAULT_SERVER:-}" ]]; then
  trap '' PIPE
  exec "$root/tests/support/with_jack_server.sh" "$0" "$build"
fi

export QT_QPA_PLATFORM=offscreen
seconds=${TONOSCOPE_FLOOD_SECONDS:-10}
batch=${TONOSCOPE_FLOOD_BATCH:-1000}
for rate in 1000 10000 50000; do
  "$probe" "$rate" "$seconds" "$batch" 5000
  "$probe" "$rate" "$seconds" 50 50
done
"$probe" "${TONOSCOPE_SOAK_RATE:-100000}" "${TONOSCOPE_SOAK_SECONDS:-60}" "$batch" 5000 soak
