#include "view/line_breaker.h"

#include "view/line_table.h"
#include "view/unit_rules.h"

namespace {

constexpr char16_t kCR = 13, kLF = 10, kSpace = 32, kHyphen = '-';

// The width of the characters s .. end - 1.
uint32_t widthOfRange(const char16_t* text, uint32_t textLength, const CharWidths& widths, uint32_t s,
                      uint32_t end) {
    uint32_t w = 0;
    for (uint32_t i = s; i < end;) {
        uint32_t units = 1;
        w += uint32_t(characterWidth(widths, text, textLength, i, units));
        i += units;
    }
    return w;
}

// Where the line after an overflow at c starts. s is the start of the current line (s < c is not
// guaranteed: c == s means a single character wider than the whole text width).
uint32_t softBreakStart(const char16_t* text, uint32_t textLength, const CharWidths& widths,
                        uint32_t maxWidth, uint32_t s, uint32_t c) {
    if (c == s) {
        uint32_t units = 1;
        characterWidth(widths, text, textLength, c, units);
        return c + units;
    }

    // The fallback: just past the spaces that follow the overflowing character. A word cut right after a
    // soft hyphen would show a hyphen that does not fit: the cut goes before the soft hyphens then.
    uint32_t f = c;
    while (f < textLength && text[f] == kSpace) ++f;
    if (f == c)
        while (f - 1 > s && text[f - 1] == kSoftHyphen) --f;

    // Back from f for a space or a hyphen; the line's first unit is never a break point, and the unit
    // at f is tested for a space only. The unit after the end of the text counts as a non-space.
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
        char16_t unit = text[q];
        if (unit == kHyphen || unit == kZeroWidthSpace) return q + 1;
        if (unit == kSoftHyphen &&
            widthOfRange(text, textLength, widths, s, q) + uint32_t(unitWidth(widths, kHyphen)) <= maxWidth)
            return q + 1;
    }
}

// Widths that allow the fast walk below: none negative, none absurdly wide, and a text width that
// leaves room above it. Real fonts always qualify; anything else takes the plain walk.
// A group of four never sums past 2^31: the running width stays below kFastMaxWidth, and four
// kHardBreakWidth (a group of CRs) are 2^30.
constexpr uint32_t kFastWidthLimit = 1u << 20;
constexpr uint32_t kFastMaxWidth = 1u << 28;
constexpr uint32_t kHardBreakWidth = 1u << 28;  // stands for CR and high surrogates: it never fits

bool fitsFastWalk(const CharWidths& widths, uint32_t maxWidth) {
    if (maxWidth >= kFastMaxWidth) return false;
    for (const int32_t* page : widths.page) {
        if (page == kUnmeasuredPage) continue;
        for (int i = 0; i < 256; ++i)
            if (page[i] < 0 || uint32_t(page[i]) > kFastWidthLimit) return false;
    }
    return true;
}

// The fast walk's own view of the widths: the pages as they are, but page 0 with CR made
// kHardBreakWidth, and the high surrogates' pages all kHardBreakWidth, so that a group holding a CR or
// a surrogate pair never fits and the unit step meets it.
struct FastWidths {
    const uint32_t* page[256];
    uint32_t first[256];
    uint32_t surrogates[256];
};

void makeFastWidths(const CharWidths& widths, FastWidths& fast) {
    for (int i = 0; i < 256; ++i) {
        fast.surrogates[i] = kHardBreakWidth;
        fast.first[i] = uint32_t(widths.page[0][i]);
    }
    fast.first[kCR] = kHardBreakWidth;
    for (int p = 0; p < 256; ++p) fast.page[p] = reinterpret_cast<const uint32_t*>(widths.page[p]);
    fast.page[0] = fast.first;
    for (int p = 0xD8; p <= 0xDB; ++p) fast.page[p] = fast.surrogates;
}

inline uint32_t fastWidth(const FastWidths& fast, char16_t unit) { return fast.page[unit >> 8][unit & 255]; }

// The units from p on that fit after a running width w, four at a time: a group of four is taken
// whole when its widths still fit (widths are not negative, so every partial sum fits too). Returns
// the first position the caller has to look at; w is the width up to it.
inline uint32_t measureFast(const char16_t* text, uint32_t end, uint32_t p, uint32_t& w,
                            const FastWidths& fast, uint32_t maxWidth) {
    while (p + 4 <= end) {
        uint32_t sum = w + fastWidth(fast, text[p]) + fastWidth(fast, text[p + 1]) +
                       fastWidth(fast, text[p + 2]) + fastWidth(fast, text[p + 3]);
        if (sum > maxWidth) break;
        w = sum;
        p += 4;
    }
    return p;
}

// The start of the next line when hyphenation may end this one inside the word that overflows at c,
// w being the width of s .. c with c's own. Out of the walk's loop, which stays as it is without.
uint32_t hyphenatedStart(LineHyphenation& hyphenation, const char16_t* text, uint32_t textLength,
                         const CharWidths& widths, uint32_t maxWidth, uint32_t s, uint32_t c, uint32_t normal,
                         uint32_t w) {
    uint32_t units = 1;
    uint32_t lineWidth = w - uint32_t(characterWidth(widths, text, textLength, c, units));
    return characterBoundary(
        text, textLength,
        hyphenatedLineEnd(hyphenation, text, textLength, widths, maxWidth, s, c, lineWidth, normal));
}

}  // namespace

LineTable breakLines(const char16_t* text, uint32_t textLength, const CharWidths& widths, uint32_t maxWidth,
                     LineHyphenation* hyphenation) {
    LineTable table = createLineTable();
    if (!table.words || textLength == 0) return table;
    if (!appendLineStart(table, 0)) {
        releaseLineTable(table);
        return table;
    }

    bool fast = fitsFastWalk(widths, maxWidth);
    FastWidths fastWidths;
    if (fast) makeFastWidths(widths, fastWidths);

    uint32_t s = 0, p = 0;
    uint32_t w = 0;  // unsigned on purpose: a sum that went below zero compares as very wide
    while (p < textLength) {
        if (fast) {
            p = measureFast(text, textLength, p, w, fastWidths, maxWidth);
            if (p >= textLength) break;
        }
        char16_t unit = text[p];
        if (unit == kCR && p + 1 < textLength && text[p + 1] == kLF) {
            p += 2;
            if (p == textLength) break;  // a CR LF at the very end starts no empty line
        } else {
            uint32_t units = 1;
            w += uint32_t(characterWidth(widths, text, textLength, p, units));
            if (w <= maxWidth) {
                p += units;
                continue;
            }
            uint32_t c = p;
            p = characterBoundary(text, textLength, softBreakStart(text, textLength, widths, maxWidth, s, c));
            if (hyphenation)
                p = hyphenatedStart(*hyphenation, text, textLength, widths, maxWidth, s, c, p, w);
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
