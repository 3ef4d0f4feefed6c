#pragma once
// The geometry of the two-octave piano, in logical pixels: where each key is
// drawn and which key a point hits. Pure functions of the box size and the
// octave shift, so the widget and its tests share one truth.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace piano {

inline constexpr int firstBaseNote = 60; // C4
inline constexpr int baseNoteCount = 24; // C4 … B5
inline constexpr int whiteKeyCount = 14;
inline constexpr double blackWidthFactor = 0.58;
inline constexpr double blackHeightFactor = 0.62;
inline constexpr double sideMargin = 20;  // the available width minus the piano's
inline constexpr double boxExtra = 6;     // the box's height above the keys' height
inline constexpr double whiteTop = 4;
inline constexpr double minKeyHeight = 100;
inline constexpr double maxKeyHeight = 400;

struct BlackKey {
    int note;
    double position; // of the key's centre, as a fraction of the piano's width
};

struct KeyRect {
    int note;
    bool black;
    QRectF rect;
};

bool isWhite(int note);
// The 14 white notes, left to right, with the shift added.
QList<int> whiteOrder(int octaveShift);
// The 10 black notes with their positions, with the shift added.
QList<BlackKey> blackLayout(int octaveShift);
// The piano box for the space available: as wide as the space minus the side
// margin, and as high as the keys (the space's height minus 6, kept within
// 100–400, and never more than the space holds) plus 6.
QSizeF boxSize(QSizeF available);
// Every key in drawing order: the white keys, then the black keys over them.
QList<KeyRect> keyRects(QSizeF box, int octaveShift);
// The key under a point of the box: black keys first (down to their lower
// end), then the white key of that column at any height; none outside the
// box's width.
std::optional<int> keyAt(QPointF point, QSizeF box, int octaveShift);
// "C4" for 60: sharps, note 60 is always C4.
QString keyName(int note);

} // namespace piano
