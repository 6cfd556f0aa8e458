// HTML and FictionBook 2 to plain paragraphs, one tag at a time: a fixed set of tags ends a paragraph
// or leaves an empty line, a few blocks are dropped whole (unless written self-closing), white space is
// collapsed (white space at an inline tag still parts the words on either side), and the text ends at
// the closing html or FictionBook tag. Entities are left for the display conversion. The output is
// written into an OutputBlock owned by the caller.
#pragma once

#include <cstdint>

#include "import/contents.h"
#include "import/output_block.h"

// The tag lists, tried in this order; an entry with "/" is an end tag.
extern const char kLineBreakTags[];
extern const char kBlockTags[];
extern const char kHeadingTags[];
extern const char kSkippedBlocks[];
extern const char kEndTags[];

// The entry of the comma-separated `list` that the upper-cased tag text (the bytes after "<", up to
// and including ">") begins with, when the next tag-text byte is a space, ">", CR, LF or "/"; the first
// such entry in list order, or null. The entry ends at the next "," or at the list's end.
const char* findTag(const uint8_t* tagText, const char* list, uint32_t tagLength);

// Converts `length` bytes of markup, appending to `out`; returns out.length. `lastBreak` is the kind
// of the breaks written last (0, 1 or 2); it carries over from one conversion to the next, so the
// caller keeps it (DocumentState::markupLastBreak). Sections' titles, headings and (in a book) the
// anchors its navigation names are gathered into `contents` when it is given.
uint32_t convertMarkup(const uint8_t* input, uint32_t length, OutputBlock& out, uint8_t& lastBreak,
                       Contents* contents = nullptr);
