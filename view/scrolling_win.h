// Manual scrolling on the view: the scroll operations of the scroll bar, the keys, the wheel and the
// clicks, each ending in refreshPosition, and the Wave mode's line steps that rewrite single rows in
// place. User-interface thread; each move holds busy while it changes the placement, so a tick
// running at the same time steps on from the move's values.
#pragma once

#include <windows.h>

#include "view/scrolling.h"

// The scroll operations on the view (the core's scrollTarget has their arithmetic). trackPosition is read
// only by kScrollThumbTrack. Every operation first puts the top line back at marginTop, ending any pixel
// offset left by autoscroll, and a move makes the new top line the reading position (topLineOffset); in
// the Wave mode with autoscroll on, the line steps rewrite one row in place instead.
void scrollView(ScrollOperation operation, int32_t trackPosition = 0);
void scrollLineUp();
void scrollLineDown();
void scrollPageUp();
void scrollPageDown();
void scrollHome();
void scrollEnd();

// The main window's WM_VSCROLL from the scroll bar; false while no document is laid out (the message
// then goes to the default handling).
bool onVScroll(WPARAM request);

// A Wave line step down while autoscroll runs in that mode (what Down and the scroll bar's line down do
// then); true when it stepped, false (nothing done) otherwise.
bool waveLineStep();
