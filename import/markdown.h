// Markdown (CommonMark) to paragraphs, by md4c: paragraphs joined as CommonMark joins their lines,
// ATX and Setext headings as headings of the contents, list items and the lines of code blocks as
// paragraphs, emphasis, code and link markers dropped (a link shows its text), entities decoded, inline
// HTML dropped and HTML blocks through the markup converter. The text is read as UTF-8 and written
// as UTF-8 into the caller's OutputBlock.
#pragma once

#include <cstdint>

#include "import/headings.h"
#include "import/output_block.h"

// Appends the text; false when memory ran out.
bool convertMarkdown(const uint8_t* text, uint32_t length, OutputBlock& out, HeadingList* headings);

// The code point(s) of an entity as Markdown and HTML know them ("&amp;", "&#1234;", "&#x4D2;"), the
// whole entity given; the count of code points (0 for an unknown one).
uint32_t markdownEntity(const uint8_t* entity, uint32_t length, uint32_t codePoints[2]);

// Whether a file name (a path's last part, zero-terminated) ends in .md or .markdown, letter case
// aside, also before a last .gz.
bool isMarkdownName(const char* name);
