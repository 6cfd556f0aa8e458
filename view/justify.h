// Full justification of one display line: the advance of every byte, with the pixels the line lacks
// spread over its word gaps. Pure; the caller owns the advances array (at least lineLength entries).
#pragma once

#include <cstdint>

#include "view/view_state.h"

// line: the line's bytes without its CR LF; lineLength: their number, shortened here by the trailing
// spaces as the painter drops them; paragraphEnd: the line keeps its natural widths (the flag is
// cleared on return); textWidth: client width - marginLeft - marginRight.
void justifyLine(const uint8_t* line, uint32_t& lineLength, bool& paragraphEnd, const CharWidths& widths,
                 int32_t textWidth, int32_t* advances);
