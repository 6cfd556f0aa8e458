// Paragraphs rebuilt from plain text: each line end either stays a paragraph end or becomes one space,
// decided from the punctuation at the line's end, the next line's indent, empty lines and two hints
// taken from the file's beginning. Tabs become four spaces, trailing spaces are dropped. Works on the
// file's raw bytes; the output goes into an OutputBlock owned by the caller.
//
// A line end is CR LF, a lone LF (Unix) or a lone CR (classic Mac); LF CR is two line ends. Every form
// is taken exactly as CR LF is, so a text with LF or CR line ends reflows byte for byte like its CR LF
// twin: the output has CR LF paragraph ends whatever the file had.
#pragma once

#include <cstdint>

#include "import/contents.h"
#include "import/output_block.h"

struct TextLayoutHints {
    bool indentedParagraphs = false;  // indentation, not punctuation, marks paragraphs
    bool fixedWidth = false;          // at least half of the lines have one length, almost none longer
    uint32_t dominantLength = 0;      // that length, when fixedWidth is set
};

// The hints of a sample (the file's first bytes). A line is the bytes before a line end; the piece
// after the last line end is no line. `limit` is the size the sample has when every line end is
// counted as the two bytes of CR LF (the loader's sample size): a line whose end would reach past it
// in the CR LF twin is left out, so that the twin's sample and this one give the same hints. When
// memory for the line-length counts runs out, fixedWidth stays clear.
TextLayoutHints computeLayoutHints(const uint8_t* sample, uint32_t length, uint32_t limit);

// Appends the reflowed text to `out`; returns out.length. With `contents`, every line that stands
// alone between empty lines is noted there as a candidate chapter line (gatherChapterLines decides).
uint32_t reflowPlainText(const uint8_t* raw, uint32_t length, const TextLayoutHints& hints, OutputBlock& out,
                         Contents* contents = nullptr);
