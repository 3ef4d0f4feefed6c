#!/usr/bin/env bash
# Runs a command against a private JACK server with the dummy driver, so tests
# move real MIDI between processes without a sound card. The server is named
# after the command (exported as JACK_DEFAULT_SERVER) and is stopped when the
# command ends, also when it fails or crashes.
#   with_jack_server.sh COMMAND [ARGS...]
#
# The name is fixed per runner: JACK's registry holds eight servers and frees a
# dead server's entry only when one of the same name starts again, so names
# made from a PID or a random number fill it after a few unclean ends.
# TONOSCOPE_JACK_SUFFIX keeps two checkouts that test at once apart.
set -uo pipefail

if ! command -v jackd >/dev/null; then
  echo "with_jack_server.sh: jackd is not installed (Debian package jackd2); run ./dev.sh test" >&2
  exit 1
fi

server="tonoscope-$(basename "$1")${TONOSCOPE_JACK_SUFFIX:-}"
log=$(mktemp -t "${server}.XXXXXX.log")
# JACK keeps its sockets under this directory; a private one keeps runs apart.
export JACK_DEFAULT_SERVER="$server"
export JACK_NO_AUDIO_RESERVATION=1

# A client that dies mid-write must not take the server down with SIGPIPE
# (a server killed that way stays in JACK's shared registry).
trap '' PIPE

# A server of this name left over from a killed run would refuse the new one.
pkill -KILL -f -- "jackd .*--name $server -d dummy" 2>/dev/null && sleep 0.5

# Realtime where the user may (root, or an rtprio limit): without it a loaded
# machine makes JACK skip cycles and drop MIDI.
realtime=--no-realtime
if [[ $(id -u) -eq 0 || $(ulimit -r) != 0 ]]; then realtime=-R; fi
jackd "$realtime" --name "$server" -d dummy -r 48000 -p 256 >"$log" 2>&1 &
jack_pid=$!

stop_server() {
  kill -TERM "$jack_pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$jack_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$jack_pid" 2>/dev/null
  wait "$jack_pid" 2>/dev/null
  rm -f "$log"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

# jack_wait -w returns once the server answers; give it a few seconds.
if ! jack_wait --server "$server" --wait --timeout 10 >/dev/null 2>&1; then
  echo "with_jack_server.sh: JACK dummy server '$server' did not start:" >&2
  cat "$log" >&2
  exit 1
fi

"$@"
