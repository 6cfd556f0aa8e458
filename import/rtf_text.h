// The plain text that the rich edit control gives back for an RTF document, laid out as paragraphs:
// every CR LF stays a paragraph end, every paragraph not already starting with a space or a tab gets
// an indent of four spaces, tabs become four spaces and trailing spaces are dropped. The converter that
// drives the control lives in the Win32 shell; this is what the program does with its output.
#pragma once

#include <cstdint>

#include "import/output_block.h"

// Appends the laid-out `plain` text to `out`; returns out.length. An empty `plain` stands for the lone
// CR LF of a document the control gave nothing for.
uint32_t layoutRtfPlainText(const uint8_t* plain, uint32_t length, OutputBlock& out);

// The rich edit control keeps the state of at most 32 nested groups, and one build of it reads past
// that state (and crashes) on a deeper document. Before the control sees the RTF, the braces of
// groups nested deeper are taken out, so that their text joins the group around them; real documents
// nest far less. A stream passes through one filter piece by piece, in order.
constexpr uint32_t kRtfMaxGroupDepth = 32;
struct RtfNestingFilter {
    uint32_t depth = 0;    // groups open at this point of the stream, flattened ones included
    bool escaped = false;  // the last byte was a backslash that escapes the next one
};

// Removes, in place, the braces of groups deeper than kRtfMaxGroupDepth from `bytes`; returns the
// bytes left. Escaped braces and backslashes ("\{", "\}", "\\") are text and stay.
uint32_t limitRtfNesting(RtfNestingFilter& filter, uint8_t* bytes, uint32_t length);
