// Full justification of one display line: the advance of every UTF-16 unit, with the pixels the line
// lacks spread over its word gaps. Pure; the caller owns the advances array (at least lineLength
// entries).
#pragma once

#include <cstdint>

#include "view/view_state.h"

// line: the line's units without its CR LF; lineLength: their number, shortened here by the trailing
// spaces as the painter drops them; keepNaturalWidths: the line is not stretched (a paragraph's or the
// text's last line); textWidth: client width - marginLeft - marginRight.
// A surrogate pair's advance is its first unit's, its second unit's 0. A stretched line whose last unit
// (once the trailing spaces are gone) is a soft hyphen shows a hyphen there: that unit gets the
// advance of '-', counted in the line's width (see lineShowsHyphen).
void justifyLine(const char16_t* line, uint32_t& lineLength, bool keepNaturalWidths, const CharWidths& widths,
                 int32_t textWidth, int32_t* advances);

// Whether the line as justifyLine left it (lineLength already shortened) ends with a visible hyphen.
bool lineShowsHyphen(const char16_t* line, uint32_t lineLength, bool keepNaturalWidths);
