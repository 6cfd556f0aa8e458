// The line breaker: the only producer of line tables. It walks the whole text once, adding up the
// advance widths, and starts a new line at every CR LF and wherever the next character would make the
// line wider than maxWidth: after the last space, hyphen, U+200B or soft hyphen that leaves a line that
// fits (a soft hyphen with the hyphen it then shows), or else before the character that overflows.
// A line never starts inside a surrogate pair or with a combining mark (view/unit_rules.h). The text
// is UTF-16 and the table's offsets count units. The caller owns the returned table (words is null
// when memory ran out).
#pragma once

#include "view/hyphen_break.h"
#include "view/view_state.h"

// With `hyphenation`, a line that overflows inside a word may end inside it instead, where the word's
// language lets it break and the prefix fits with a hyphen (view/hyphen_break.h).
LineTable breakLines(const char16_t* text, uint32_t textLength, const CharWidths& widths, uint32_t maxWidth,
                     LineHyphenation* hyphenation = nullptr);
