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
