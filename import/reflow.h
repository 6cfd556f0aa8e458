// Paragraphs rebuilt from plain text: each CR LF either stays a paragraph end or becomes one space,
// decided from the punctuation at the line's end, the next line's indent, empty lines and two hints
// taken from the file's beginning. Tabs become four spaces, trailing spaces are dropped. Works on the
// file's raw bytes; the output goes into an OutputBlock owned by the caller.
#pragma once

#include <cstdint>

#include "import/output_block.h"

struct TextLayoutHints {
    bool indentedParagraphs = false;  // indentation, not punctuation, marks paragraphs
    bool fixedWidth = false;          // at least half of the lines have one length, almost none longer
    uint32_t dominantLength = 0;      // that length, when fixedWidth is set
};

// The hints of a sample (the file's first bytes). A line is the bytes before a CR LF; the piece after
// the last CR LF is no line. When memory for the line-length counts runs out, fixedWidth stays clear.
TextLayoutHints computeLayoutHints(const uint8_t* sample, uint32_t length);

// Appends the reflowed text to `out`; returns out.length.
uint32_t reflowPlainText(const uint8_t* raw, uint32_t length, const TextLayoutHints& hints, OutputBlock& out);
