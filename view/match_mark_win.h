// The match the last search came to, marked on screen until the text moves: after the view is
// painted, the rows of the lines the match lies in are inverted between the margins. A paint that
// finds the text moved (a scroll, a jump, an autoscroll tick) drops the mark, and a tick that meets it
// asks for one full paint instead of moving the marked picture. User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>

// Marks the match [start, start + length) of the display text as the view now places it.
void markMatch(uint32_t start, uint32_t length);
void dropMatchMark();

// The painter's calls: after a full paint, with the view's DC; and before a tick's move, whether the
// mark had to go (the tick then paints the whole view).
void paintMatchMark(HDC dc);
bool dropMatchMarkForTick();

// Whether a mark is shown, for the tests.
bool matchMarkShown();
