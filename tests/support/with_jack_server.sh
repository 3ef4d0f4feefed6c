#!/usr/bin/env bash
# Runs a command against a private JACK server with the dummy driver, so tests
# move real MIDI between processes without a sound card. The server is named
# after the command (exported as JACK_DEFAULT_SERVER) and is stopped when the
# command ends, also when it fails or crashes.
#   with_jack_server.sh COMMAND [ARGS...]
#
# A test that needs the server to go away and come back under the same name calls
#   "$TONOSCOPE_JACK_CONTROL" --stop [SIGNAL]   and then   "$TONOSCOPE_JACK_CONTROL" --start
# (both return once the server is gone or answers; SIGNAL is TERM unless given, KILL
# plays a crash); the server running at the end is the one stopped.
# TONOSCOPE_TEST_SERVER=jackd tells a test which server it runs on
# (with_pipewire_server.sh runs the same tests on PipeWire).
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

# JACK keeps its server registry, client semaphores and the metadata database of
# every server in /dev/shm, all shared machine-wide. Each new server wipes and
# remakes that database, and a client killed while it holds the database's lock
# leaves every later JACK process of the machine waiting for it for good. Where the
# user may (root), each run therefore gets a private /dev/shm in a mount namespace of
# its own: runners cannot disturb each other and nothing outlives the run.
if [[ ${1:-} != --stop && ${1:-} != --start && -z ${TONOSCOPE_JACK_SHM:-} ]]; then
  if [[ $(id -u) -eq 0 ]] && command -v unshare >/dev/null && unshare --mount true 2>/dev/null; then
    TONOSCOPE_JACK_SHM=mount exec unshare --mount --propagation private "$0" "$@"
  fi
  export TONOSCOPE_JACK_SHM=shared
fi
if [[ ${TONOSCOPE_JACK_SHM:-} == mount ]]; then
  if ! mount -t tmpfs -o size=512m,mode=1777 tonoscope-jack-shm /dev/shm; then
    echo "with_jack_server.sh: cannot mount a private /dev/shm" >&2
    exit 1
  fi
  export TONOSCOPE_JACK_SHM=private
fi

# A client that dies mid-write must not take the server down with SIGPIPE
# (a server killed that way stays in JACK's shared registry).
trap '' PIPE

# Realtime where the user may (root, or an rtprio limit): without it a loaded
# machine makes JACK skip cycles and drop MIDI.
realtime=--no-realtime
if [[ $(id -u) -eq 0 || $(ulimit -r) != 0 ]]; then realtime=-R; fi

# Running and not a zombie waiting for its parent.
alive() {
  [[ -r /proc/$1/stat ]] && [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) != Z ]]
}

launch_server() {
  jackd "$realtime" --name "$server" -d dummy -r 48000 -p 256 >>"$log" 2>&1 </dev/null &
  echo $! >"$pid_file"
}

# A client the system woke too late for its cycle: JACK starts the next cycle
# anyway, and what a late reader's peer wrote in the cycle it missed is gone. A
# failed test's output should say whether that happened during the run.
report_late_clients() {
  local late
  late=$(grep -c 'JackEngine::XRun' "$log" 2>/dev/null)
  if [[ ${late:-0} -gt 0 ]]; then
    echo "with_jack_server.sh: JACK server '$server' saw $late cycles a client had not finished in time (MIDI in them may be lost):" >&2
    grep 'JackEngine::XRun' "$log" | sort | uniq -c | sort -rn | head -n 5 >&2
  fi
}

await_server() {
  # jack_wait -w returns once the server answers. A machine busy with builds
  # may take more than ten seconds to start a server.
  # jack_wait's own timeout does not cover a client that hangs while it opens.
  if ! timeout 40 jack_wait --server "$server" --wait --timeout 30 >/dev/null 2>&1; then
    echo "with_jack_server.sh: JACK dummy server '$server' did not start:" >&2
    cat "$log" >&2
    return 1
  fi
}

stop_server() {
  local pid
  pid=$(cat "$pid_file" 2>/dev/null)
  [[ -n $pid ]] || return 0
  kill "-${1:-TERM}" "$pid" 2>/dev/null
  for _ in $(seq 50); do alive "$pid" || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  : >"$pid_file"
}

if [[ ${1:-} == --stop || ${1:-} == --start ]]; then
  server=${JACK_DEFAULT_SERVER:?not run under with_jack_server.sh}
  pid_file=${TONOSCOPE_JACK_PID_FILE:?not run under with_jack_server.sh}
  log=${TONOSCOPE_JACK_LOG:?not run under with_jack_server.sh}
  if [[ $1 == --stop ]]; then
    stop_server "${2:-TERM}"
  else
    # The first script launches the server, so that it stays its child: a server it
    # reaps at once may be followed by one of the same name, while a dead server left
    # unreaped still counts as running for JACK.
    kill -USR1 "${TONOSCOPE_JACK_MAIN_PID:?not run under with_jack_server.sh}"
    for _ in $(seq 50); do [[ -s $pid_file ]] && break; sleep 0.1; done
    await_server
  fi
  exit
fi

server="tonoscope-$(basename "$1")${TONOSCOPE_JACK_SUFFIX:-}"
log=$(mktemp -t "${server}.XXXXXX.log")
pid_file=$(mktemp -t "${server}.XXXXXX.pid")
# JACK keeps its sockets under this directory; a private one keeps runs apart.
export JACK_DEFAULT_SERVER="$server"
export JACK_NO_AUDIO_RESERVATION=1 TONOSCOPE_TEST_SERVER=jackd
export TONOSCOPE_JACK_CONTROL="$(realpath "$0")" TONOSCOPE_JACK_PID_FILE="$pid_file" TONOSCOPE_JACK_LOG="$log"
export TONOSCOPE_JACK_MAIN_PID=$$

# A server of this name left over from a killed run would refuse the new one (with a
# private /dev/shm no such server can be seen, and one of that name belongs to another run).
if [[ $TONOSCOPE_JACK_SHM == shared ]]; then
  pkill -KILL -f -- "jackd .*--name $server -d dummy" 2>/dev/null && sleep 0.5
fi

finish() {
  [[ -n ${command_pid:-} ]] && kill -TERM "$command_pid" 2>/dev/null
  stop_server
  wait 2>/dev/null
  report_late_clients
  rm -f "$log" "$pid_file"
}
trap finish EXIT
trap 'exit 130' INT TERM

launch_server
await_server || exit 1
echo "with_jack_server.sh: JACK dummy server '$server' runs in $([[ $realtime == -R ]] && echo realtime || echo non-realtime) mode, /dev/shm $TONOSCOPE_JACK_SHM" >&2
trap launch_server USR1

# In the background, so a restart asked for meanwhile runs at once: wait returns early
# for the trap and is called again while the command runs.
"$@" &
command_pid=$!
while kill -0 "$command_pid" 2>/dev/null; do wait "$command_pid"; done
wait "$command_pid"
status=$?
command_pid=
exit "$status"
