// The text of WordprocessingML, a DOCX's word/document.xml and its notes, written as paragraphs by a
// ParagraphWriter. Only the text a reader sees is taken: runs' text, tabs, breaks and symbols, fields'
// shown results, table rows as paragraphs; headings by their style or outline level go into the
// writer's HeadingList. Notes are numbered in the order the text refers to them and follow the body.
// Works on the caller's bytes; the note tables are malloc'd and released by the routines themselves.
#pragma once

#include <cstdint>

#include "import/paragraphs.h"

// A DOCX's paragraph styles that are headings: a style whose name is "heading N" or whose paragraph
// properties give an outline level, by its identifier. Points into the styles part's bytes.
struct DocxStyle {
    const uint8_t* id;
    uint32_t idLength;
    uint8_t level;
};
struct DocxStyles {
    DocxStyle* styles = nullptr;
    uint32_t count = 0;
};
// False when memory ran out (the styles found so far are kept).
bool readDocxStyles(const uint8_t* xml, uint32_t length, DocxStyles& styles);
void releaseDocxStyles(DocxStyles& styles);

// The notes parts of a DOCX, either of them may be missing (null, 0).
struct DocxNotes {
    const uint8_t* footnotes = nullptr;
    uint32_t footnotesLength = 0;
    const uint8_t* endnotes = nullptr;
    uint32_t endnotesLength = 0;
};

// The document's body, then its footnotes and endnotes in the order of their references, each one
// starting with its number in brackets, as the reference in the text shows it: a footnote's in digits,
// an endnote's in lower-case Roman numerals. False when memory ran out.
bool convertDocx(const uint8_t* xml, uint32_t length, const DocxStyles& styles, const DocxNotes& notes,
                 ParagraphWriter& w);

// Where a document part's bytes come from while they are still being inflated on another thread:
// `more` waits until there are more than `have` bytes, and returns how many there are; it sets *final
// once no more will come (then the count is the part's length).
struct XmlSource {
    uint32_t (*more)(void* context, uint32_t have, bool* final);
    void* context;
};

// convertDocx over a part that is still being written into the block `xml`, of which `length` bytes
// are there: it reads as far as whole tags go and asks `source` for more, and gives exactly the text of
// convertDocx over the whole part.
bool convertDocxGradually(const uint8_t* xml, uint32_t length, const XmlSource& source,
                          const DocxStyles& styles, const DocxNotes& notes, ParagraphWriter& w);
