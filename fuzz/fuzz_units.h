// Shared by the line breaker's and the justification's fuzz targets: display texts made of the input,
// one byte to one UTF-16 unit (a Windows-1251 character, or above 0xE0 one of the units with rules of
// their own: soft hyphens, U+200B, no-break spaces, combining marks, halves of surrogate pairs, a
// CJK letter), and widths from a pattern over every unit with the view's rules applied.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "import/cp1251.h"
#include "view/unit_rules.h"
#include "view/view_state.h"

inline char16_t fuzzUnit(uint8_t byte) {
    static const char16_t kSpecial[] = {
        kSoftHyphen, kZeroWidthSpace, kNoBreakSpace, 0x0301, 0x0483, 0xFEFF, 0xD83D, 0xDE00,
        0xD800,      0xDC00,          0x4E2D,        ' ',    '-',    '\r',   '\n',   0x200D};
    if (byte >= 0xF0) return kSpecial[byte - 0xF0];
    return kUnicodeOf1251.unit[byte] ? kUnicodeOf1251.unit[byte] : byte;
}

// A malloc'd text of exactly `length` units made of the bytes.
inline char16_t* fuzzUnits(const uint8_t* bytes, uint32_t length) {
    auto* units = static_cast<char16_t*>(std::malloc((length ? length : 1) * sizeof(char16_t)));
    if (!units) std::abort();
    for (uint32_t i = 0; i < length; ++i) units[i] = fuzzUnit(bytes[i]);
    return units;
}

// Widths of every unit the texts hold from a pattern of 32, the rules applied, some of those pages left
// unmeasured (kUnmeasuredPage) as `unmeasured` says (bit k: the k-th page the texts use), and one width for
// every surrogate pair. Only the pages fuzzUnit reaches are made, so that a run costs little.
struct FuzzWidths {
    int32_t units[65536];
    PairWidth pair;
    CharWidths table;
    void make(const int32_t pattern[32], uint32_t unmeasured, int32_t pairWidth) {
        bool used[256] = {};
        for (int b = 0; b < 256; ++b) used[fuzzUnit(uint8_t(b)) >> 8] = true;
        uint32_t k = 0;
        for (uint32_t page = 0; page < 256; ++page) {
            table.page[page] = kUnmeasuredPage;
            if (!used[page]) continue;
            int32_t* widths = &units[page * 256];
            for (uint32_t i = 0; i < 256; ++i) widths[i] = pattern[(page ^ i) % 32];
            applyUnitRules(page, widths);
            if (!((unmeasured >> (k++ % 32)) & 1)) table.page[page] = widths;
        }
        pair = PairWidth{0x1F600, pairWidth};  // U+D83D U+DE00
        table.pairs = &pair;
        table.pairCount = 1;
    }
};
