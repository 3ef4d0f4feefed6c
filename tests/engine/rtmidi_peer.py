#!/usr/bin/python3
"""A python-rtmidi JACK client used as an independent peer by the engine's jack tests.

  rtmidi_peer.py list-sources                 print every JACK MIDI source port, one a line
  rtmidi_peer.py listen PORT COUNT SECONDS    print COUNT messages from PORT as hex lines
  rtmidi_peer.py send PORT HEX [HEX...]       send each HEX ("90 3c 64") as one message to PORT
  rtmidi_peer.py echo NAME SECONDS            a MIDI thru: what arrives at NAME-in:in leaves
                                              NAME-out:out at once; prints how many it echoed
"""
import sys
import time

import rtmidi


def find(ports, wanted):
    for index, name in enumerate(ports):
        if name == wanted:
            return index
    sys.exit(f"port {wanted!r} not among {ports!r}")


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
