#!/usr/bin/env bash
# Peer churn: short-lived jack_midiseq peers come and go (three at a time, 0.3 s each)
# while the engine connects every input it sees, as the window does with automatic
# connection. Prints, under jackd and under PipeWire, the JACK clients the engine's
# process shows (one), its threads and memory before and after, and the peer ports it
# still lists once they are gone (none).
#   bench/scripts/engine_peer_churn.sh BUILD_DIR [PEERS]
set -euo pipefail
build=$(cd "${1:?usage: engine_peer_churn.sh BUILD_DIR [PEERS]}" && pwd)
peers=${2:-600}
root=$(cd "$(dirname "$0")/../.." && pwd)
probe="$build/bench/engine/engine_jack_probe"
[[ -x "$probe" ]] || { echo "engine_peer_churn.sh: $probe is not built" >&2; exit 1; }

if [[ -z "${TONOSCOPE_TEST_SERVER:-}" ]]; then
  trap '' PIPE
  "$root/tests/support/with_jack_server.sh" "$0" "$build" "$peers"
  exec "$root/tests/support/with_pipewire_server.sh" "$0" "$build" "$peers"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkfifo "$tmp/hold"
"$probe" churn "$peers" < "$tmp/hold" > "$tmp/out" 2>"$tmp/err" &
probe_pid=$!
exec 9> "$tmp/hold"
for _ in $(seq 1200); do grep -q '^done' "$tmp/out" && break; sleep 0.5; done
ports=$(jack_lsp 2>/dev/null | grep -i '^tonoscope' || true)
client_names=$(echo "$ports" | grep . | cut -d: -f1 | sort -u | tr '\n' ' ' || true)
exec 9>&-
wait "$probe_pid" || true
echo "--- ${TONOSCOPE_TEST_SERVER}"
grep '^churn' "$tmp/out" || { echo "no figures:"; cat "$tmp/out" "$tmp/err"; }
echo "jack clients named Tonoscope: $(echo "$client_names" | wc -w) ($client_names) with $(echo "$ports" | grep -c . || true) ports (the published source only)"
