#!/usr/bin/env bash
# Ingest benchmark: a JACK peer sends Control Changes paced to the frame at several rates;
# the engine records them and, in the same run, a bare RtMidi reader counts them.
# Prints messages recorded, dropped and lost, CPU per message, and the engine/bare ratios.
#   bench/scripts/engine_ingest.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: engine_ingest.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
probe="$build/bench/engine/engine_jack_probe"
[[ -x "$probe" ]] || { echo "engine_ingest.sh: $probe is not built" >&2; exit 1; }

if [[ -z "${JACK_DEFAULT_SERVER:-}" ]]; then
  # jackd dies of SIGPIPE when it notifies a client that vanished without closing, and
  # then never unregisters its name; an ignored SIGPIPE is inherited through exec.
  trap '' PIPE
  exec "$root/tests/support/with_jack_server.sh" "$0" "$build"
fi

seconds=${TONOSCOPE_INGEST_SECONDS:-2}
for rate in 1000 10000 50000 100000; do
  count=$((rate * seconds))
  for reader in bare engine; do
    "$probe" "ingest-$reader" "$rate" "$count" > "/tmp/engine_ingest.$$.$reader" &
    receiver=$!
    "$probe" cc-source "$rate" "$count"
    wait "$receiver"
  done
  cat "/tmp/engine_ingest.$$.bare" "/tmp/engine_ingest.$$.engine"
  awk '
    { for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[$1, kv[1]] = kv[2] } }
    END {
      rb = v["bare", "recorded"]; re = v["engine", "recorded"]
      cb = v["bare", "cpu/msg"]; ce = v["engine", "cpu/msg"]
      printf "ratio   engine/bare recorded=%.3f cpu/msg=%.2f\n", (rb ? re / rb : 0), (cb > 0 ? ce / cb : 0)
    }' "/tmp/engine_ingest.$$.bare" "/tmp/engine_ingest.$$.engine"
  rm -f "/tmp/engine_ingest.$$.bare" "/tmp/engine_ingest.$$.engine"
done
