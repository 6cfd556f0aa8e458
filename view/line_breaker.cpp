#include "view/line_breaker.h"

#include "view/line_table.h"

namespace {

constexpr uint8_t kCR = 13, kLF = 10, kSpace = 32, kHyphen = '-';

// Where the line after an overflow at c starts. s is the start of the current line (s < c is not
// guaranteed: c == s means a single character wider than the whole text width).
uint32_t softBreakStart(const uint8_t* text, uint32_t textLength, uint32_t s, uint32_t c) {
    if (c == s) return c + 1;

    // The fallback: just past the spaces that follow the overflowing character.
    uint32_t f = c;
    while (f < textLength && text[f] == kSpace) ++f;

    // Back from f for a space or a hyphen; the line's first byte is never a break point, and the byte
    // at f is tested for a space only. The byte after the end of the text counts as a non-space.
    uint32_t q = f;
    for (;;) {
        if (q < textLength && text[q] == kSpace) {
            for (uint32_t k = q; k > s;) {
                if (text[--k] != kSpace) return q + 1;
            }
            return f;  // only leading spaces before the break: cut the word instead
        }
        --q;
        if (q == s) return f;
        if (text[q] == kHyphen) return q + 1;
    }
}

}  // namespace

LineTable breakLines(const uint8_t* text, uint32_t textLength, const CharWidths& widths, uint32_t maxWidth) {
    LineTable table = createLineTable();
    if (!table.words || textLength == 0) return table;
    if (!appendLineStart(table, 0)) {
        releaseLineTable(table);
        return table;
    }

    uint32_t s = 0, p = 0;
    uint32_t w = 0;  // unsigned on purpose: a sum that went below zero compares as very wide
    while (p < textLength) {
        uint8_t byte = text[p];
        if (byte == kCR && p + 1 < textLength && text[p + 1] == kLF) {
            p += 2;
            if (p == textLength) break;  // a CR LF at the very end starts no empty line
        } else {
            w += uint32_t(widths.width[byte]);
            if (w <= maxWidth) {
                ++p;
                continue;
            }
            p = softBreakStart(text, textLength, s, p);
        }
        if (!appendLineStart(table, p)) {
            releaseLineTable(table);
            return table;
        }
        s = p;
        w = 0;
    }
    return table;
}
