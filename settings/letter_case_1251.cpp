/*
 * Builds the Windows-1251 case tables at compile time, starting from each byte mapped to itself
 * and then overwriting the letters. Both comparisons fold bytes through the lower-case table, so
 * their results follow its byte values, not alphabetical order.
 */
#include "settings/letter_case_1251.h"

namespace {

// The ranges of lower-case letters that lie 0x20 above their capitals: a-z and the Russian alphabet
// 0xE0-0xFF.
constexpr uint8_t kCaseRanges[][2] = {{'a', 'z'}, {0xE0, 0xFF}};

// Upper-case letter, lower-case letter pairs of Windows-1251 outside those ranges.
constexpr uint8_t kCasePairs[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
    {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
    {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
};

constexpr void setCasePair(CaseTables1251& t, uint8_t upper, uint8_t lower) {
    // A capital's own upper entry stays the identity: for the pair 0xC0 and 0xE0, upper[0xE0]
    // becomes 0xC0 and lower[0xC0] becomes 0xE0.
    t.upper[lower] = upper;
    t.lower[upper] = lower;
}

constexpr CaseTables1251 makeCaseTables() {
    CaseTables1251 t = {};
    for (int c = 0; c < 256; ++c) t.upper[c] = t.lower[c] = uint8_t(c);
    for (const auto& range : kCaseRanges) {
        for (int c = range[0]; c <= range[1]; ++c) setCasePair(t, uint8_t(c - 0x20), uint8_t(c));
    }
    for (const auto& pair : kCasePairs) setCasePair(t, pair[0], pair[1]);
    return t;
}

}  // namespace

constexpr CaseTables1251 kCase1251 = makeCaseTables();

int compareNoCase1251(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength) {
    uint32_t n = aLength < bLength ? aLength : bLength;
    for (uint32_t i = 0; i < n; ++i) {
        int d = int(kCase1251.lower[a[i]]) - int(kCase1251.lower[b[i]]);
        if (d) return d;
    }
    // With the common prefix equal, the shorter string sorts first.
    return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

int compareNoCase1251(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const uint8_t*>(a);
    const auto* y = reinterpret_cast<const uint8_t*>(b);
    for (;; ++x, ++y) {
        int d = int(kCase1251.lower[*x]) - int(kCase1251.lower[*y]);
        // Only byte 0 folds to 0, so texts of different length differ here before either pointer
        // passes its terminator.
        if (d || !*x) return d;
    }
}
