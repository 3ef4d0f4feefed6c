#!/usr/bin/python3
"""A python-rtmidi JACK client used as an independent peer by the engine's jack tests.

  rtmidi_peer.py list-sources                 print every JACK MIDI source port, one a line
  rtmidi_peer.py listen PORT COUNT SECONDS    print COUNT messages from PORT as hex lines
  rtmidi_peer.py send PORT HEX [HEX...]       send each HEX ("90 3c 64") as one message to PORT
  rtmidi_peer.py source NAME HEX [HEX...]     open a source port NAME of client "peer-source", print
                                              "ready", and send each HEX once a line comes on stdin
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
    elif mode == "source":
        midi_out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name="peer-source")
        midi_out.open_virtual_port(sys.argv[2])
        print("ready", flush=True)
        sys.stdin.readline()
        for text in sys.argv[3:]:
            midi_out.send_message(bytes.fromhex(text))
        time.sleep(0.5)
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
