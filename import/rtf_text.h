// The plain text of an RTF document, as the RTF reader gives it, laid out as paragraphs: every CR LF
// stays a paragraph end, every paragraph not already starting with a space or a tab gets an indent of
// four spaces, tabs become four spaces and trailing spaces are dropped.
#pragma once

#include <cstdint>

#include "import/headings.h"
#include "import/output_block.h"

// Appends the laid-out `plain` text to `out`; returns out.length. An empty `plain` stands for the lone
// CR LF of a document the reader found no text in. The `headings` the reader found in `plain` are
// moved to their places in `out`.
uint32_t layoutRtfPlainText(const uint8_t* plain, uint32_t length, OutputBlock& out,
                            HeadingList* headings = nullptr);
