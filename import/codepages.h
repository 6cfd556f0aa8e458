// The four code pages of documents: the guess of a loaded text's code page and the test of
// well-formed UTF-8 it makes (the display conversion is import/display_conversion.h). No memory is
// allocated.
#pragma once

#include <cstdint>

#include "settings/document_types.h"

// Guesses the encoding of a loaded text: UTF8 when enough two-byte UTF-8 sequences come in runs, or
// when the text is well-formed UTF-8 with at least kFewUtf8Forms multi-byte forms (an English text
// whose only such character is one accented letter, or a few quotes and dashes); otherwise the code
// page whose vowels are among the five most frequent upper-half bytes.
Encoding guessEncoding(const uint8_t* text, uint32_t length);

// The multi-byte forms a well-formed UTF-8 text must hold for the guess to take it as UTF-8: one. A
// Russian text in a single-byte code page is almost never well-formed UTF-8 as a whole: in Windows-1251
// and KOI8-R a letter is rarely followed by a byte that could continue a form, and in code page 866 only
// a few dozen word forms are (the words for "already" and "only" among them), never a whole text with
// its capitals, punctuation and other words.
constexpr uint32_t kFewUtf8Forms = 1;

// Whether the text is well-formed UTF-8: no byte 80-BF outside a form, no form cut off before the
// end of the text (one cut off by the end is allowed), no overlong form, no surrogate (D800-DFFF) and
// nothing beyond U+10FFFF. `forms` receives the number of whole multi-byte forms (when well-formed).
bool isWellFormedUtf8(const uint8_t* text, uint32_t length, uint32_t& forms);
