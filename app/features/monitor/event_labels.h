#pragma once
// The type labels a message can be shown with, for the views that size
// themselves to the widest one before any such message has arrived.
#include <QFont>
#include <QStringList>

// Every label `eventLabel` gives a message the engine can record: each status
// byte at each length, so "Unknown" for a malformed one too.
const QStringList &knownEventLabels();

// How wide the widest of them is drawn in `font`, in device pixels, rounded up.
int widestEventLabel(const QFont &font);
