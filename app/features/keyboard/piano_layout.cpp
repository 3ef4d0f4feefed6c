/*
 * Works out the on-screen piano's geometry in logical units. It decides which pitch classes are
 * white, lists the white notes of a fixed base range and places each black key as a fraction of
 * the width. The shift is added to note numbers only, so key positions never move with it.
 * keyRects draws from these and keyAt hit-tests with the same factors, so a key is hit where it is
 * drawn, black keys taking priority where they overlap whites.
 */
#include "piano_layout.h"

#include "core/midi/midi_display.h"

#include <algorithm>
#include <cmath>

namespace piano {

bool isWhite(int note)
{
    // Seven of the twelve pitch classes are white, with index 0 as C, following MIDI note
    // numbering.
    static constexpr bool white[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
    // The double modulo maps negative notes into 0..11; for example -1 gives (-1 + 12) % 12 = 11.
    return white[((note % 12) + 12) % 12];
}

QList<int> whiteOrder(int octaveShift)
{
    QList<int> notes;
    // Colours are decided on the unshifted base note and the shift is added afterwards, so the
    // pattern of keys is the same for every shift.
    for (int note = firstBaseNote; note < firstBaseNote + baseNoteCount; ++note) {
        if (isWhite(note))
            notes.append(note + octaveShift);
    }
    return notes;
}

QList<BlackKey> blackLayout(int octaveShift)
{
    QList<BlackKey> keys;
    int whitesSoFar = 0;
    for (int note = firstBaseNote; note < firstBaseNote + baseNoteCount; ++note) {
        if (isWhite(note)) {
            ++whitesSoFar;
            continue;
        }
        // whitesSoFar - 1 is the slot of the white key just to the left. The black key's centre
        // sits three quarters across that slot. For example, after the first white it is 0.75
        // slots from the left edge, divided by whiteKeyCount to give a fraction of the width.
        keys.append({note + octaveShift, (whitesSoFar - 1 + 0.75) / whiteKeyCount});
    }
    return keys;
}

// boxExtra is the part of the box outside the keys. The clamp holds key height between
// minKeyHeight and maxKeyHeight, then min with room brings it back down when room is below
// minKeyHeight.
QSizeF boxSize(QSizeF available)
{
    // Below the smallest key height the keys give way rather than leave the space
    // (a small window at a large UI scale): a piano cut off is no use.
    const double room = std::max(0.0, available.height() - boxExtra);
    const double keyHeight = std::min(std::clamp(room, minKeyHeight, maxKeyHeight), room);
    // Width loses sideMargin and never goes below 0.
    return {std::max(0.0, available.width() - sideMargin), keyHeight + boxExtra};
}

QList<KeyRect> keyRects(QSizeF box, int octaveShift)
{
    const double width = box.width();
    // Each white key is one slot wide less one unit, which leaves a gap between neighbours.
    const double slot = width / whiteKeyCount;
    const double keyHeight = box.height() - boxExtra;
    QList<KeyRect> rects;
    const QList<int> whites = whiteOrder(octaveShift);
    for (int i = 0; i < whites.size(); ++i)
        rects.append({whites[i], false, QRectF(i * slot, whiteTop, slot - 1, keyHeight)});
    // Black keys come after the whites in the list, with their centre at position times the width.
    for (const BlackKey &key : blackLayout(octaveShift)) {
        const double blackWidth = blackWidthFactor * slot;
        rects.append({key.note, true,
                      QRectF(key.position * width - blackWidth / 2, 0, blackWidth, blackHeightFactor * keyHeight)});
    }
    return rects;
}

std::optional<int> keyAt(QPointF point, QSizeF box, int octaveShift)
{
    const double width = box.width();
    const double slot = width / whiteKeyCount;
    const double x = point.x();
    // Black keys are tested first because they lie over the whites. A point above a black key's
    // lower edge and within its span returns the black note.
    for (const BlackKey &key : blackLayout(octaveShift)) {
        const double left = key.position * width - blackWidthFactor * slot / 2;
        if (left <= x && x <= left + blackWidthFactor * slot && point.y() <= (box.height() - boxExtra) * blackHeightFactor)
            return key.note;
    }
    // A zero-width box would divide by zero below, so no key is hit.
    if (slot <= 0)
        return std::nullopt;
    // floor sends any x left of 0 to a negative index, and x at or past the full width gives
    // whiteKeyCount; both count as misses. Example: slot 30 and x 95 give index 3, the fourth
    // white note.
    const double index = std::floor(x / slot);
    if (index < 0 || index >= whiteKeyCount)
        return std::nullopt;
    return whiteOrder(octaveShift)[int(index)];
}

QString keyName(int note)
{
    return noteName(note, false);
}

} // namespace piano
