#include "import/cp1251.h"

namespace {

// Bytes 80-BF of Windows-1251 as UTF-16 units: the signs and the letters outside the basic Cyrillic
// alphabet. 0x88 is the euro sign of the current code page; 0x98 is unassigned.
constexpr uint16_t kUnicodeOf1251Signs[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// C0-FF are the 64 letters of the basic Cyrillic alphabet in the order of Unicode, U+0410 to U+044F.
constexpr uint16_t kFirstBasicCyrillic = 0x0410;

constexpr UnicodeOf1251 makeUnicodeOf1251() {
    UnicodeOf1251 t = {};
    for (int c = 0; c < 0x80; ++c) t.unit[c] = uint16_t(c);
    for (int c = 0x80; c < 0xC0; ++c) t.unit[c] = kUnicodeOf1251Signs[c - 0x80];
    for (int c = 0xC0; c < 0x100; ++c) t.unit[c] = uint16_t(kFirstBasicCyrillic + (c - 0xC0));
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
