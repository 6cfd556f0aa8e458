// Byte-order marks and UTF-16 text. A file that starts with a UTF-16 mark is decoded to UTF-8 before
// anything else looks at it, so that from then on it is the document its text is; a UTF-8 mark is
// only dropped. The decoder writes into a block the caller owns; nothing is allocated here.
#pragma once

#include <cstdint>

enum TextMark : uint8_t { NoMark = 0, Utf8Mark, Utf16LeMark, Utf16BeMark };

// The mark the bytes start with: EF BB BF, FF FE (little-endian UTF-16) or FE FF (big-endian).
TextMark textMarkOf(const uint8_t* bytes, uint32_t length);

// The bytes of a mark: 3, 2 or 0.
uint32_t markLength(TextMark mark);

// The most UTF-8 bytes that `length` bytes of UTF-16 can give: three for every unit and for a cut-off
// last byte (a surrogate pair gives four bytes for its four).
inline uint64_t utf8Capacity(uint32_t length) { return uint64_t(length / 2) * 3 + uint64_t(length & 1) * 3; }

// Decodes `length` bytes of UTF-16 (without the mark) into `out`, which holds utf8Capacity(length)
// bytes, and returns the number written. A surrogate pair is one four-byte form; a surrogate without
// its partner, and a last byte without its second half, become U+FFFD.
uint32_t utf16ToUtf8(const uint8_t* bytes, uint32_t length, bool bigEndian, uint8_t* out);
