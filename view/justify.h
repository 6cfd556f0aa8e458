// Full justification of one display line: the advance of every byte, with the pixels the line lacks
// spread over its word gaps. Pure; the caller owns the advances array (at least lineLength entries).
#pragma once

#include <cstdint>

#include "view/view_state.h"

// line: the line's bytes without its CR LF; lineLength: their number, shortened here by the trailing
// spaces as the painter drops them; keepNaturalWidths: the line is not stretched (a paragraph's or the
// text's last line); textWidth: client width - marginLeft - marginRight.
void justifyLine(const uint8_t* line, uint32_t& lineLength, bool keepNaturalWidths, const CharWidths& widths,
                 int32_t textWidth, int32_t* advances);
