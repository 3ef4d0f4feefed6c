#pragma once
// Whether a key is held down at this moment, asked of the window system rather
// than read from the events. X repeats a held key as release-and-press pairs;
// Qt flags a release as a repeat only when the matching press is already in its
// queue, which on a loaded machine it often is not. The server's own key map
// tells a repeat from a real release whenever the events come.
//
// Threading: UI thread.
#include <cstdint>
#include <optional>

// The key with this native scan code (the X key code) is down now; none where
// the platform cannot say (not X11, no connection).
std::optional<bool> keyHeldNow(std::uint32_t nativeScanCode);
