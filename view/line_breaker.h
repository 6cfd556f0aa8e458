// The line breaker: the only producer of line tables. It walks the whole text once, adding up the
// advance widths, and starts a new line at every CR LF and wherever the next character would make the
// line wider than maxWidth. The caller owns the returned table (words is null when memory ran out).
#pragma once

#include "view/view_state.h"

LineTable breakLines(const uint8_t* text, uint32_t textLength, const CharWidths& widths, uint32_t maxWidth);
