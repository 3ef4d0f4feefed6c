#pragma once
// Whether other windows lie over a window, read from the X server's stacking
// order. Elsewhere (Wayland, the offscreen platform) the stacking order cannot
// be read, and a window that is not the active one counts as covered.
class QWidget;

// Only overlaps wider and taller than this many pixels count.
inline constexpr int coverMargin = 4;

bool windowIsCovered(QWidget *window);
