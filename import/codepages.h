// The four code pages of documents and their conversion to the display code page, Windows-1251, and
// the guess of a loaded text's code page. The conversion works in place (the text never grows); no
// memory is allocated.
#pragma once

#include <cstdint>

#include "settings/document_types.h"

// File byte to Windows-1251 byte for code page 866 and KOI8-R; their lower halves are the identity.
// Characters Windows-1251 lacks (box drawing, blocks, some signs) become look-alikes.
struct CodePageTable {
    uint8_t byte[256];
};
extern const CodePageTable kAsciiTo1251;
extern const CodePageTable kKoi8rTo1251;

// Converts `length` bytes of `text` in `encoding` to Windows-1251 in place, decoding character
// entities (in every single-byte encoding; in UTF-8 only for the markup formats HTML and FB2).
// Returns the new length. An encoding outside ANSI..UTF8 leaves the text unchanged.
uint32_t convertToDisplay(uint8_t* text, uint32_t length, int32_t encoding, uint8_t documentFormat);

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
