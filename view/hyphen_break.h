// The line breaker's hyphenation: where a line that overflows inside a word ends instead, with a
// hyphen, and which lines show that hyphen. Works on the UTF-16 display text with the view's widths;
// the patterns are the Hyphenator's. A line that ends at such a place keeps its units as they are (no
// character is added to the text): the justification leaves room for the hyphen and the painter draws
// it after the line's last unit.
#pragma once

#include <cstdint>

#include "view/hyphenation.h"
#include "view/view_state.h"

// What the breaker needs to hyphenate: the patterns and the language the document declares, and the
// paragraph it last looked into for the letters of Ukrainian (a Cyrillic word of a document that
// declares no Cyrillic language needs them; each paragraph is looked into once).
struct LineHyphenation {
    Hyphenator* hyphenator = nullptr;
    HyphenLanguage declared = kNoHyphenation;
    uint32_t paragraphStart = 0, paragraphEnd = 0;  // [start, end) of the paragraph below; empty at first
    bool ukrainianParagraph = false;
};

// Whether a line that ends at `at` (the next line's start) ends inside a word of letters, so that
// with hyphenation on it shows a hyphen: a letter (or a mark on one) before, a letter after.
bool endsInsideWord(const char16_t* text, uint32_t textLength, uint32_t at);

// Where the line that starts at s, overflowing at the character c, ends when hyphenation is on:
// `normal` is where the breaker would end it without; lineWidth is the width of s .. c - 1. The place
// of the word around c furthest on whose prefix fits together with a hyphen, when that is further
// on than `normal` or `normal` cuts the word; a cut that would show a hyphen is moved back until the
// hyphen fits; `normal` otherwise. The last word of a paragraph is not hyphenated unless it has to be
// cut anyway.
uint32_t hyphenatedLineEnd(LineHyphenation& hyphenation, const char16_t* text, uint32_t textLength,
                           const CharWidths& widths, uint32_t maxWidth, uint32_t s, uint32_t c,
                           uint32_t lineWidth, uint32_t normal);
