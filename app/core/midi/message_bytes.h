#pragma once
// The bytes of the channel messages the Sender and the virtual keyboard build
// by hand. Channels are 0–15 and go into the low four bits of the status byte;
// values that come from sliders arrive as reals and are rounded (halves away
// from zero) and clamped here, so every message leaves with valid data bytes.
#include <QList>

QList<int> noteOnBytes(int channel, int note, double velocity);   // velocity 1–127
QList<int> noteOffBytes(int channel, int note);                    // velocity 0
QList<int> programChangeBytes(int channel, int program);           // program 0–127
QList<int> controlChangeBytes(int channel, int controller, double value);
// pitch -8192 … 8191, centre 0; sent as a 14-bit value, low seven bits first.
QList<int> pitchBendBytes(int channel, double pitch);
