#!/usr/bin/python3
"""A python-rtmidi JACK client used as an independent peer by the engine's jack tests.

  rtmidi_peer.py list-sources                 print every JACK MIDI source port, one a line
  rtmidi_peer.py listen PORT COUNT SECONDS    print COUNT messages from PORT as hex lines
  rtmidi_peer.py send PORT HEX [HEX...]       send each HEX ("90 3c 64") as one message to PORT
  rtmidi_peer.py clock NAME BPM COUNT DELAY   publish the source NAME, wait DELAY seconds, send COUNT
                                              timing clocks (24 a quarter note) at BPM, then print
                                              "sent MEAN_MS STDEV_MS MIN_MS MAX_MS" of its own send times
  rtmidi_peer.py source NAME HEX [HEX...]     open a source port NAME of client "peer-source", print
                                              "ready", and send each HEX once a line comes on stdin
  rtmidi_peer.py echo NAME SECONDS            a MIDI thru: what arrives at NAME-in:in leaves
                                              NAME-out:out at once; prints how many it echoed
"""
import statistics
import sys
import time

import rtmidi


def find(ports, wanted):
    for index, name in enumerate(ports):
        if name == wanted:
            return index
    sys.exit(f"port {wanted!r} not among {ports!r}")


def published_source(client, port):
    """A JACK client with one source port. The server refuses an open now and then
    while another client closes, so the open is tried again a few times."""
    for attempt in range(10):
        try:
            midi_out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name=client)
            midi_out.open_virtual_port(port)
            return midi_out
        except Exception as error:  # RtMidi raises its own types for a refused open
            print(f"open {client}:{port} refused ({error}), trying again", file=sys.stderr, flush=True)
            time.sleep(0.3)
    raise SystemExit(f"could not open {client}:{port}")


def main():
    mode = sys.argv[1]
    if mode == "list-sources":
        for name in rtmidi.MidiIn(rtmidi.API_UNIX_JACK, name="peer-list").get_ports():
            print(name)
    elif mode == "listen":
        midi_in = rtmidi.MidiIn(rtmidi.API_UNIX_JACK, name="peer-listen")
        midi_in.ignore_types(sysex=False, timing=False, active_sense=False)
        midi_in.open_port(find(midi_in.get_ports(), sys.argv[2]))
        print("ready", flush=True)
        wanted, deadline = int(sys.argv[3]), time.time() + float(sys.argv[4])
        while wanted > 0 and time.time() < deadline:
            message = midi_in.get_message()
            if message is None:
                time.sleep(0.001)
                continue
            print(" ".join(f"{b:02x}" for b in message[0]), flush=True)
            wanted -= 1
    elif mode == "send":
        midi_out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name="peer-send")
        midi_out.open_port(find(midi_out.get_ports(), sys.argv[2]))
        time.sleep(0.2)
        for text in sys.argv[3:]:
            midi_out.send_message(bytes.fromhex(text))
        time.sleep(0.5)
    elif mode == "clock":
        midi_out = published_source("peer-clock", sys.argv[2])
        bpm, count, delay = float(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
        print("ready", flush=True)
        time.sleep(delay)
        print("sending", flush=True)
        interval = 60.0 / bpm / 24
        start = time.perf_counter()
        sent = []
        for index in range(count):
            due = start + index * interval
            # Sleep most of the way, then spin: the send time is what is measured.
            while (left := due - time.perf_counter()) > 0.002:
                time.sleep(left - 0.002)
            while time.perf_counter() < due:
                pass
            midi_out.send_message([0xF8])
            sent.append(time.perf_counter())
        gaps = [(b - a) * 1000 for a, b in zip(sent, sent[1:])]
        print(f"sent {statistics.fmean(gaps):.4f} {statistics.pstdev(gaps):.4f} {min(gaps):.4f} {max(gaps):.4f}",
              flush=True)
    elif mode == "source":
        midi_out = published_source("peer-source", sys.argv[2])
        print("ready", flush=True)
        sys.stdin.readline()
        for text in sys.argv[3:]:
            midi_out.send_message(bytes.fromhex(text))
        time.sleep(0.5)
    elif mode == "echo":
        name, seconds = sys.argv[2], float(sys.argv[3])
        midi_out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name=f"{name}-out")
        midi_out.open_virtual_port("out")
        midi_in = rtmidi.MidiIn(rtmidi.API_UNIX_JACK, name=f"{name}-in")
        midi_in.ignore_types(sysex=False, timing=False, active_sense=False)
        echoed = [0]

        def thru(event, _data):
            midi_out.send_message(event[0])
            echoed[0] += 1

        midi_in.set_callback(thru)
        midi_in.open_virtual_port("in")
        print("ready", flush=True)
        deadline = time.time() + seconds
        while time.time() < deadline:
            time.sleep(0.05)
        print(f"echoed {echoed[0]}", flush=True)
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
