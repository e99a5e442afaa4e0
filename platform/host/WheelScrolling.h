#pragma once

#include <SDL.h>

namespace desktop {

// A wheel turn over a scroll view that can move that way scrolls the topmost such view, 40 points a notch
// (fractions from precise wheels; Shift turns it horizontal). Where none can, a plain wheel turns a paging
// view that moves sideways, one page a burst; else a list under the pointer that stands at its end that way takes
// the notch and stays. Returns false where none of these is, so the wheel stays the desktop gestures' pan; Ctrl
// with the wheel is always theirs.
bool scrollViewTakesWheel(const SDL_MouseWheelEvent& wheel, SDL_Keymod modifiers);

} // namespace desktop
