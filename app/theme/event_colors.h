#pragma once
// The colour coding of MIDI events, shared by the event table, the detail
// pane, the channel filter and the live views so a kind or channel has the
// same colour everywhere. Dots, bars and borders use the bright hue in both
// themes; text uses the hue's darker (light theme) or lighter (dark theme)
// shade, which reaches 4.5 : 1 on every surface level and on a selected row.
#include <QColor>
#include <QString>

class Palette;

class EventColors {
public:
    // By event kind ("note_on", "control_change", …); unknown kinds get fallback().
    static QColor of(const QString &kind);
    // The kind's colour for text on the given theme's surfaces.
    static QColor text(const QString &kind, const Palette &palette);
    // Channels as people read them, 1–16; any other value gets channelFallback().
    static QColor channel(int channelFromOne);

    static QColor fallback();
    static QColor channelFallback();
};
