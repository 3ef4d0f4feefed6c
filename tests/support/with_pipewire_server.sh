#!/usr/bin/env bash
# Runs a command against a private headless PipeWire (pipewire and wireplumber on
# a session bus of their own, no devices, a dummy driver clocking the graph at
# 48000 Hz in cycles of 256 frames) through PipeWire's JACK library, so unchanged
# JACK programs, peers and tests meet the server most Linux desktops run. It keeps
# with_jack_server.sh's contract: the server is named after the command (exported
# as JACK_DEFAULT_SERVER; PipeWire's JACK library ignores it and finds the server
# through PIPEWIRE_RUNTIME_DIR and PIPEWIRE_REMOTE), the same control script
# variables are exported, and everything it started is gone when the command ends,
# also when it fails or crashes.
#   with_pipewire_server.sh COMMAND [ARGS...]
#
# A test that needs the server to go away and come back calls
#   "$TONOSCOPE_JACK_CONTROL" --stop [SIGNAL]   and then   "$TONOSCOPE_JACK_CONTROL" --start
# (both return once pipewire and wireplumber are gone or a JACK client connects
# again; SIGNAL is TERM unless given, KILL plays a crash).
# TONOSCOPE_TEST_SERVER=pipewire tells a test which server it runs on.
#
# The script runs in two layers: the outer one owns the work folder (config, log)
# and the runtime folder, and removes them last; the inner one runs under
# dbus-run-session and starts the servers and the command. dbus-run-session
# forwards no signal to its child and leaves its bus behind when it is killed, so
# the outer layer passes a SIGTERM on to the inner one instead of letting it land there.
set -uo pipefail

self=$(realpath "$0")

require() {
  if ! command -v "$1" >/dev/null; then
    echo "with_pipewire_server.sh: $1 is not installed (Debian package $2); run ./dev.sh test" >&2
    exit 1
  fi
}

# Running and not a zombie waiting for its parent.
alive() {
  [[ -r /proc/$1/stat ]] && [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) != Z ]]
}

# A JACK client through PipeWire's JACK library connects, and wireplumber has
# joined: before that the graph is not the one tests should see.
server_answers() {
  pw-jack timeout 10 jack_lsp >/dev/null 2>&1 &&
    timeout 10 pw-cli ls Client 2>/dev/null | grep -q '"WirePlumber"'
}

await_server() {
  local pipewire_pid
  # A machine busy with builds may take more than ten seconds to start a server.
  for _ in $(seq 150); do
    server_answers && return 0
    read -r pipewire_pid _ <"$pid_file"
    alive "${pipewire_pid:-0}" || break
    sleep 0.2
  done
  echo "with_pipewire_server.sh: headless PipeWire '$server' did not start:" >&2
  cat "$log" >&2
  return 1
}

# pipewire first, so KILL plays pipewire crashing under its clients.
stop_server() {
  local pids pid
  read -r -a pids <"$pid_file" 2>/dev/null
  [[ ${#pids[@]} -gt 0 ]] || return 0
  for pid in "${pids[@]}"; do kill "-${1:-TERM}" "$pid" 2>/dev/null; done
  for _ in $(seq 50); do
    local running=0
    for pid in "${pids[@]}"; do alive "$pid" && running=1; done
    [[ $running -eq 0 ]] && break
    sleep 0.1
  done
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  : >"$pid_file"
}

if [[ ${1:-} == --stop || ${1:-} == --start ]]; then
  server=${JACK_DEFAULT_SERVER:?not run under with_pipewire_server.sh}
  pid_file=${TONOSCOPE_JACK_PID_FILE:?not run under with_pipewire_server.sh}
  log=${TONOSCOPE_JACK_LOG:?not run under with_pipewire_server.sh}
  if [[ $1 == --stop ]]; then
    stop_server "${2:-TERM}"
  else
    # The inner script starts the servers, so that they stay its children: it reaps
    # them and stops them when the command ends.
    kill -USR1 "${TONOSCOPE_JACK_MAIN_PID:?not run under with_pipewire_server.sh}"
    for _ in $(seq 50); do [[ -s $pid_file ]] && break; sleep 0.1; done
    await_server
  fi
  exit
fi

if [[ $# -eq 0 ]]; then
  echo "usage: with_pipewire_server.sh COMMAND [ARGS...]" >&2
  exit 2
fi
require pipewire pipewire
require wireplumber wireplumber
require pw-cli pipewire-bin
require pw-jack pipewire-jack
require dbus-run-session dbus-bin
require jack_lsp jackd2

server="tonoscope-$(basename "$1")${TONOSCOPE_JACK_SUFFIX:-}"

# A client the system woke too late for its cycle: the driver starts the next cycle
# anyway and PipeWire names the client (at log level info). A failed test's output
# should say whether that happened during the run.
report_late_clients() {
  local late
  late=$(grep -c 'client too slow!' "$log" 2>/dev/null)
  if [[ ${late:-0} -gt 0 ]]; then
    echo "with_pipewire_server.sh: PipeWire '$server' saw $late cycles a client had not finished in time (MIDI in them may be lost):" >&2
    grep 'client too slow!' "$log" | sed 's/.*\] //; s/ pos:[0-9]*//' | sort | uniq -c | sort -rn | head -n 5 >&2
  fi
  # A client that cannot join (a port that never shows) leaves its trace in the
  # errors and warnings of pipewire and wireplumber.
  local trouble
  trouble=$(grep -E '^\[[EW]\]|^[EWC] [0-9:.]+ ' "$log" 2>/dev/null | tail -n 12)
  if [[ -n $trouble ]]; then
    echo "with_pipewire_server.sh: the last errors and warnings of PipeWire '$server':" >&2
    echo "$trouble" >&2
  fi
}

if [[ -z ${TONOSCOPE_PIPEWIRE_WORK:-} ]]; then
  # The outer layer. The runtime folder gets a short name of its own: a socket's
  # path may not pass 107 bytes.
  work=$(mktemp -d -t "${server}.XXXXXX") || exit 1
  runtime=$(mktemp -d -t "tonoscope-pw${TONOSCOPE_JACK_SUFFIX:-}.XXXXXX") || { rm -rf "$work"; exit 1; }
  bus_pid=
  inner_pid() { cat "$work/main.pid" 2>/dev/null; }
  finish_outer() {
    local pid
    # The inner layer stops what it started; this catches what a killed one left.
    for pid in $(cat "$work/server.pids" 2>/dev/null); do
      grep -qE '^(pipewire|wireplumber)$' "/proc/$pid/comm" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    done
    rm -rf "$work" "$runtime"
  }
  forward() {
    local pid; pid=$(inner_pid)
    if [[ -n $pid ]]; then kill -TERM "$pid" 2>/dev/null; else kill -TERM "$bus_pid" 2>/dev/null; fi
  }
  trap finish_outer EXIT
  trap forward INT TERM HUP
  trap '' PIPE
  # The bus daemon's own complaints (it cannot raise its file limit in a container)
  # go to a file, shown only when the inner layer never starts; the inner layer
  # takes the real standard error back from descriptor 8.
  TONOSCOPE_PIPEWIRE_WORK="$work" TONOSCOPE_PIPEWIRE_RUNTIME="$runtime" dbus-run-session -- "$self" "$@" 8>&2 2>>"$work/bus.log" &
  bus_pid=$!
  while kill -0 "$bus_pid" 2>/dev/null; do wait "$bus_pid"; done
  wait "$bus_pid"
  status=$?
  if [[ ! -s $work/main.pid ]]; then
    echo "with_pipewire_server.sh: dbus-run-session did not start the server's session:" >&2
    cat "$work/bus.log" >&2
  fi
  exit "$status"
fi

# The inner layer, on the session bus.
exec 2>&8 8>&-
work=$TONOSCOPE_PIPEWIRE_WORK
runtime=$TONOSCOPE_PIPEWIRE_RUNTIME
unset TONOSCOPE_PIPEWIRE_WORK TONOSCOPE_PIPEWIRE_RUNTIME
echo $$ >"$work/main.pid"

# A client that dies mid-write must not take this script down with SIGPIPE.
trap '' PIPE

mkdir -m 700 "$work/pipewire" "$work/state"
mkdir -p "$work/config/wireplumber/main.lua.d" "$work/config/wireplumber/bluetooth.lua.d"
log=$work/server.log
pid_file=$work/server.pids
: >"$log"
: >"$pid_file"

# The socket lives in the private runtime folder. A client that does not find it there
# tries /run/pipewire; the socket's own name keeps it from reaching a system-wide server.
socket=tonoscope
export XDG_RUNTIME_DIR="$runtime" PIPEWIRE_RUNTIME_DIR="$runtime"
export PIPEWIRE_REMOTE="$socket" JACK_DEFAULT_SERVER="$server"
# A program that loses pipewire-jack's library path falls back to jackd2's libjack:
# it must fail to connect, not start a jackd of its own.
export JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
export TONOSCOPE_TEST_SERVER=pipewire
export TONOSCOPE_JACK_CONTROL="$self" TONOSCOPE_JACK_PID_FILE="$pid_file" TONOSCOPE_JACK_LOG="$log"
export TONOSCOPE_JACK_MAIN_PID=$$

# The same cycle as the JACK test server (-r 48000 -p 256), fixed so that no client's
# latency request changes it. module-rt takes realtime priority where the user may
# (root or an rtprio limit, else RTKit) and carries on without it elsewhere. Info-level
# logging names the clients that finish a cycle late.
cat >"$work/pipewire/pipewire.conf" <<EOF
context.properties = {
    core.daemon = true
    core.name = $socket
    default.clock.rate = 48000
    default.clock.allowed-rates = [ 48000 ]
    default.clock.quantum = 256
    default.clock.min-quantum = 256
    default.clock.max-quantum = 256
    link.max-buffers = 16
    log.level = 3
}
context.spa-libs = {
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt
      args = { nice.level = -11 rt.prio = 88 rt.time.soft = -1 rt.time.hard = -1 }
      flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-profiler }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Dummy-Driver
               node.group = pipewire.dummy priority.driver = 20000 } }
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Freewheel-Driver
               node.group = pipewire.freewheel priority.driver = 19000 node.freewheel = true } }
]
EOF
# wireplumber keeps its session policy but watches no devices: on a desktop its
# ALSA monitor would open the sound cards behind the user's own server and bring the
# sequencer's MIDI ports into the test graph. A file here replaces the one of the
# same name in /usr/share/wireplumber.
cat >"$work/config/wireplumber/main.lua.d/90-enable-all.lua" <<'EOF'
load_module("metadata")
default_access.enable()
EOF
echo '-- no Bluetooth devices in the test server' >"$work/config/wireplumber/bluetooth.lua.d/90-enable-all.lua"

launch_server() {
  local pids pid pipewire_pid
  read -r -a pids <"$pid_file"
  for pid in "${pids[@]}"; do
    alive "$pid" && return 0
  done
  # wireplumber gives up when it finds no server, so it waits for pipewire's socket;
  # the one a killed pipewire left behind would let it start too early.
  rm -f "$runtime/$socket"
  PIPEWIRE_CONFIG_DIR="$work/pipewire" pipewire >>"$log" 2>&1 </dev/null &
  pipewire_pid=$!
  for _ in $(seq 50); do [[ -S $runtime/$socket ]] && break; sleep 0.1; done
  XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" wireplumber >>"$log" 2>&1 </dev/null &
  echo "$pipewire_pid $!" >"$pid_file"
}

finish() {
  [[ -n ${command_pid:-} ]] && kill -TERM "$command_pid" 2>/dev/null
  stop_server
  wait 2>/dev/null
  report_late_clients
}
trap finish EXIT
trap 'exit 130' INT TERM

# What pw-jack would set (it finds pipewire's libjack for this system's library folder).
jack_library_path=$(pw-jack printenv LD_LIBRARY_PATH)

launch_server
await_server || exit 1
mode=non-realtime
grep -q 'acquired realtime priority' "$log" && mode=realtime
echo "with_pipewire_server.sh: headless PipeWire '$server' ($(pipewire --version | sed -n 's/^Linked with lib//p'), wireplumber) runs in $mode mode at 48000 Hz, 256 frames; JACK clients use ${jack_library_path%%:*}" >&2
trap launch_server USR1

# In the background, so a restart asked for meanwhile runs at once: wait returns early
# for the trap and is called again while the command runs.
LD_LIBRARY_PATH=$jack_library_path "$@" &
command_pid=$!
while kill -0 "$command_pid" 2>/dev/null; do wait "$command_pid"; done
wait "$command_pid"
status=$?
command_pid=
exit "$status"
