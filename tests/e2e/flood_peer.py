#!/usr/bin/python3
"""A python-rtmidi JACK source that floods whoever listens.

  flood_peer.py NAME RATE SECONDS

Opens the output port NAME:out and sends a marker (Pitch Bend on channel 16)
every 50 ms until a line arrives on standard input; then sends RATE messages a
second for SECONDS seconds, message i being a Pitch Bend whose channel and two
data bytes carry i (i = channel << 14 | msb << 7 | lsb), evenly paced; half a second later a closing marker (Pitch Bend 0x3FFF on
channel 16) is the last message. Prints
"ready" once the port exists and "sent N in S s" at the end.
"""
import select
import sys
import time

import rtmidi


CLOSING = [0xEF, 0x7F, 0x7F]


def flood_message(i):
    return [0xE0 | (i >> 14), i & 0x7F, (i >> 7) & 0x7F]


def main():
    name, rate, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    total = int(rate * seconds)
    if total > 15 << 14:
        sys.exit("too many messages to number on channels 1-15")
    out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name=name)
    out.open_virtual_port("out")
    print("ready", flush=True)
    while not select.select([sys.stdin], [], [], 0.05)[0]:
        out.send_message([0xEF, 0x00, 0x40])
    sys.stdin.readline()
    start = time.monotonic()
    sent = 0
    while sent < total:
        due = min(total, int((time.monotonic() - start) * rate) + 1)
        while sent < due:
            out.send_message(flood_message(sent))
            sent += 1
        time.sleep(0.001)
    elapsed = time.monotonic() - start
    # Once JACK has carried the tail, a closing marker is the last message.
    time.sleep(0.5)
    out.send_message(CLOSING)
    time.sleep(1.0)
    print(f"sent {sent} in {elapsed:.2f} s", flush=True)
    out.close_port()


if __name__ == "__main__":
    main()
