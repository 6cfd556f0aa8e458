// The display conversion: the raw text the loader gives (paragraphs with CR LF ends, still in the
// file's encoding) into the UTF-16 text the view shows. Code pages 1251, 866 and KOI8-R go through
// tables of their characters, UTF-8 is decoded, character entities become their characters, and a
// zero byte becomes a space. The caller owns both blocks; nothing is allocated.
#pragma once

#include <cstdint>

// The UTF-16 unit of every byte of a single-byte code page as the display shows it: the code page's
// own character, a space for the zero byte, U+FFFD for a byte the code page leaves unassigned.
struct DisplayTable {
    char16_t unit[256];
};

// The table of ANSI (Windows-1251), ASCII (code page 866) or KOI8R; Windows-1251's for any other.
const DisplayTable& displayTable(int32_t encoding);

// Converts `length` bytes of `raw` text in `encoding` into `display`, which has room for `length`
// units (no byte makes more than one unit: a four-byte UTF-8 form or a reference of at least nine
// bytes makes a surrogate pair), and returns the units written. Entities are decoded in every
// single-byte encoding, in UTF-8 only for the markup formats HTML and FB2. A byte that starts no
// well-formed UTF-8 form (a stray continuation byte, an overlong or cut-off form, a surrogate, a
// number beyond U+10FFFF) stands for its Windows-1251 character, so a Windows-1251 passage inside a
// UTF-8 text stays readable. An encoding outside ANSI..UTF8 reads as Windows-1251.
//
// `offsets` (when given) holds `offsetCount` offsets into the raw text in ascending order; each is
// rewritten, in the same pass, to the offset in the display text of the character it lies in (its
// first unit), an offset at or past the end to the display text's length.
uint32_t convertToDisplay(const uint8_t* raw, uint32_t length, int32_t encoding, uint8_t documentFormat,
                          char16_t* display, uint32_t* offsets = nullptr, uint32_t offsetCount = 0);
