#include "import/cp1251.h"

namespace {

// The ranges of lower-case letters that lie 0x20 above their capitals: a-z and the Russian alphabet
// 0xE0-0xFF.
constexpr uint8_t kCaseRanges[][2] = {{'a', 'z'}, {0xE0, 0xFF}};

// Upper-case letter, lower-case letter pairs of Windows-1251 outside those ranges.
constexpr uint8_t kCasePairs[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F},
    {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3},
    {0xBD, 0xBE},
};

constexpr void setCasePair(CaseTables1251& t, uint8_t upper, uint8_t lower) {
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

namespace {

// The upper half of Windows-1251 as UTF-16 units. 0x88 is the euro sign of the current code page;
// 0x98 is unassigned.
constexpr uint16_t kUnicodeOf1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

constexpr UnicodeOf1251 makeUnicodeOf1251() {
    UnicodeOf1251 t = {};
    for (int c = 0; c < 0x80; ++c) t.unit[c] = uint16_t(c);
    for (int c = 0x80; c < 0x100; ++c) t.unit[c] = kUnicodeOf1251High[c - 0x80];
    return t;
}

// The system's own conversion with its default flags: every unit from 0080 on that it does not turn
// into "?", with its byte; the code page's characters and the best-fit substitutes (accented Latin
// letters as their plain ones). Generated under Wine by tools/make_cp1251_table.cpp.
constexpr uint16_t kSystemConversion[][2] = {
#include "import/cp1251_from_unicode.inc"
};

constexpr UnicodeTo1251Table makeUnicodeTo1251() {
    UnicodeTo1251Table t = {};
    for (int u = 0; u < 65536; ++u) t.byte[u] = '?';
    for (int c = 0; c < 0x80; ++c) t.byte[c] = uint8_t(c);
    for (const auto& entry : kSystemConversion) t.byte[entry[0]] = uint8_t(entry[1]);
    return t;
}

}  // namespace

constexpr UnicodeOf1251 kUnicodeOf1251 = makeUnicodeOf1251();
constexpr UnicodeTo1251Table kUnicodeTo1251 = makeUnicodeTo1251();

int compareNoCase1251(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength) {
    uint32_t n = aLength < bLength ? aLength : bLength;
    for (uint32_t i = 0; i < n; ++i) {
        int d = int(kCase1251.lower[a[i]]) - int(kCase1251.lower[b[i]]);
        if (d) return d;
    }
    return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

int compareNoCase1251(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const uint8_t*>(a);
    const auto* y = reinterpret_cast<const uint8_t*>(b);
    for (;; ++x, ++y) {
        int d = int(kCase1251.lower[*x]) - int(kCase1251.lower[*y]);
        if (d || !*x) return d;
    }
}
