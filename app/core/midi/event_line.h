#pragma once
// One monitor event as a line of text for the clipboard.
#include "core/midi/midi_records.h"

#include <QString>

// Seven tab-separated fields: arrival clock time as given ("14:03:07.250",
// empty when unknown), source name, destination, channel 1–16 (empty when none), type
// label, description, hex bytes ("—" when none).
QString eventLine(const RecordedEvent &event, const QString &arrivalClock, const QString &sourceName,
                  bool middleC3, bool programFromOne);
