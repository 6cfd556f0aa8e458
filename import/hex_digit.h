// The value of one hexadecimal digit, in either case: the RTF reader's escaped bytes, the escaped
// bytes of a book's paths and its numeric character references are written in them. Inline.
#pragma once

#include <cstdint>

// 0 to 15, or -1 for a byte that is no hexadecimal digit.
inline int hexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
