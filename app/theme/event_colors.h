#pragma once
// The colour coding of MIDI events, shared by the event table, the detail
// pane, the channel filter and the live views so a kind or channel has the
// same colour everywhere. The colours are the same in both themes; they are
// mid-tones chosen to read on the light and on the dark background.
#include <QColor>
#include <QString>

class EventColors {
public:
    // By event kind ("note_on", "control_change", …); unknown kinds get fallback().
    static QColor of(const QString &kind);
    // Channels as people read them, 1–16; any other value gets channelFallback().
    static QColor channel(int channelFromOne);

    static QColor fallback();
    static QColor channelFallback();
};
