// The four code pages of documents and their conversion to the display code page, Windows-1251, and
// the guess of a loaded text's code page. The conversion works in place (the text never grows); no
// memory is allocated.
#pragma once

#include <cstdint>

#include "import/document_types.h"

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

// Guesses the encoding of a loaded text: UTF8 when enough two-byte UTF-8 sequences come in runs,
// otherwise the code page whose vowels are among the five most frequent upper-half bytes.
Encoding guessEncoding(const uint8_t* text, uint32_t length);
