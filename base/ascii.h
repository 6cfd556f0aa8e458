// Letter case of plain ASCII, for names the formats define in ASCII (archive suffixes, the book's
// element and attribute names): the other bytes stay as they are. Inline.
#pragma once

#include <cstdint>

inline uint8_t asciiLower(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }
