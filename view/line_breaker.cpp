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

// Widths that allow the fast walk below: none negative, none absurdly wide, and a text width that
// leaves room above it. Real fonts always qualify; anything else takes the plain walk.
// A group of four never sums past 2^31: the running width stays below kFastMaxWidth, and four
// kHardBreakWidth (a group of CRs) are 2^30.
constexpr uint32_t kFastWidthLimit = 1u << 20;
constexpr uint32_t kFastMaxWidth = 1u << 28;
constexpr uint32_t kHardBreakWidth = 1u << 28;  // stands for CR in the fast walk's table: it never fits

bool fitsFastWalk(const CharWidths& widths, uint32_t maxWidth) {
    if (maxWidth >= kFastMaxWidth) return false;
    for (int32_t w : widths.width)
        if (w < 0 || uint32_t(w) > kFastWidthLimit) return false;
    return true;
}

// The bytes from p on that fit after a running width w, four at a time: a group of four is taken
// whole when its widths still fit (widths are not negative, so every partial sum fits too). CR has
// the width kHardBreakWidth, so the group holding one never fits and the caller's byte-by-byte
// step meets it. Returns the first position the caller has to look at; w is the width up to it.
inline uint32_t measureFast(const uint8_t* text, uint32_t end, uint32_t p, uint32_t& w, const uint32_t* table,
                            uint32_t maxWidth) {
    while (p + 4 <= end) {
        uint32_t sum = w + table[text[p]] + table[text[p + 1]] + table[text[p + 2]] + table[text[p + 3]];
        if (sum > maxWidth) break;
        w = sum;
        p += 4;
    }
    return p;
}

}  // namespace

LineTable breakLines(const uint8_t* text, uint32_t textLength, const CharWidths& widths, uint32_t maxWidth) {
    LineTable table = createLineTable();
    if (!table.words || textLength == 0) return table;
    if (!appendLineStart(table, 0)) {
        releaseLineTable(table);
        return table;
    }

    bool fast = fitsFastWalk(widths, maxWidth);
    uint32_t fastTable[256];
    if (fast) {
        for (int i = 0; i < 256; ++i) fastTable[i] = uint32_t(widths.width[i]);
        fastTable[kCR] = kHardBreakWidth;
    }

    uint32_t s = 0, p = 0;
    uint32_t w = 0;  // unsigned on purpose: a sum that went below zero compares as very wide
    while (p < textLength) {
        if (fast) {
            p = measureFast(text, textLength, p, w, fastTable, maxWidth);
            if (p >= textLength) break;
        }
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
