// The paragraphs that the office readers and the Markdown reader write, in the loader's raw text:
// each paragraph an indent of four spaces, its text and a CR LF; a heading set off by an empty line
// before and after and noted in a HeadingList; a table row one paragraph whose cells are parted by a
// tab's four spaces (the paragraphs of one cell by a space). A paragraph is opened by its first
// text, so one without any is never written. Writes into the caller's OutputBlock.
#pragma once

#include <cstdint>

#include "import/headings.h"
#include "import/output_block.h"

struct ParagraphWriter {
    OutputBlock* out = nullptr;
    HeadingList* headings = nullptr;  // may be null
    uint32_t textStart = 0;           // where the open paragraph's text begins
    bool open = false;                // a paragraph holds text
    bool space = false;               // a space waits for the next text
    bool collapse = false;            // white space in the text collapses to one space
    uint8_t level = 0;                // heading level of the paragraph being read, 0 for none
    uint32_t rowDepth = 0;            // table rows open, nested ones counted too
    uint32_t cells = 0;               // cells begun in the open row
    uint32_t separators = 0;          // cell separators that wait for the next text
};

// Text of the paragraph being read: white space (tab, CR, LF included) is one space each, or with
// `collapse` set one space for a run of it, and no space opens a paragraph. Entities are the
// caller's: the bytes are written as they are.
void putParagraphText(ParagraphWriter& w, const uint8_t* text, uint32_t length);
// Character data of XML: the same, with XML's entities decoded.
void putXmlParagraphText(ParagraphWriter& w, const uint8_t* text, uint32_t length);
// One character, as UTF-8 (nothing for 0).
void putCodePoint(ParagraphWriter& w, uint32_t codePoint);
// A few spaces as written (a tab's four, or an ODF space count), which open a paragraph.
void putSpaces(ParagraphWriter& w, uint32_t count);
// A line break inside the paragraph: a new line, indented (in a heading or a table row, a space).
void putLineBreak(ParagraphWriter& w);
// The end of a paragraph (inside a table cell, only a space before the next text).
void endParagraph(ParagraphWriter& w);
void beginRow(ParagraphWriter& w);
void beginCell(ParagraphWriter& w);
void endRow(ParagraphWriter& w);
