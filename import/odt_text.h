// The text of OpenDocument text, an ODT's content.xml, written as paragraphs by a ParagraphWriter:
// paragraphs and headings with their outline level, spans, spaces, tabs and line breaks, lists, and
// table rows as paragraphs; notes follow the body in their order, each with its number. Works on the
// caller's bytes.
#pragma once

#include <cstdint>

#include "import/paragraphs.h"

// The text of content.xml, the notes after the body. False when memory ran out.
bool convertOdt(const uint8_t* xml, uint32_t length, ParagraphWriter& w);
