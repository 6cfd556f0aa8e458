// The match the last search came to, marked on screen until the text moves: after the view is
// painted, the match's characters are inverted where the lines they lie in are drawn, from the left
// edge of its first character to the right edge of its last on each line, the line's height. The
// mark is drawn into the picture, so a mirrored view shows it mirrored with the text. A paint that
// finds the text moved (a scroll, a jump, an autoscroll tick) drops the mark, and a tick that meets it
// asks for one full paint instead of moving the marked picture. User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "view/justified_line_win.h"

// Marks the match [start, start + length) of the display text as the view now places it.
void markMatch(uint32_t start, uint32_t length);
void dropMatchMark();

// The painter's calls: after a full paint, with the context the picture is drawn in and the painter's
// advances block; and before a tick's move, whether the mark had to go (the tick then paints the
// whole view).
void paintMatchMark(HDC dc, LineAdvances& scratch);
bool dropMatchMarkForTick();

// Whether a mark is shown, for the tests.
bool matchMarkShown();
