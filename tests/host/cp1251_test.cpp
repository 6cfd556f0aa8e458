/*
 * Checks the Windows-1251 code in both its uses: changing and comparing letter case byte by byte,
 * and converting between bytes and UTF-16 units. The case tests work on chosen letters and signs.
 * The conversion is compared with iconv over all 65536 units, then on chosen substitutes, and at
 * last by a round trip from each byte but 0x98.
 */
#include "import/cp1251.h"
#include "settings/letter_case_1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

TEST(Cp1251Case, PairsAndNonLetters) {
    struct Row {
        uint8_t upper, lower;
    };
    // The distance between the cases varies, so no single offset serves: 0xC0 to 0xE0 is 0x20,
    // 0xA8 to 0xB8 is 0x10, 0xB2 to 0xB3 is 1.
    const Row letters[] = {{'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xDF, 0xFF}, {0xA8, 0xB8},
                           {0x80, 0x90}, {0xA5, 0xB4}, {0xB2, 0xB3}, {0xAF, 0xBF}, {0xA3, 0xBC}};
    for (const Row& r : letters) {
        EXPECT_EQ(toUpper1251(r.lower), r.upper) << int(r.lower);
        EXPECT_EQ(toLower1251(r.upper), r.lower) << int(r.upper);
    }
    for (uint8_t c :
         {uint8_t('0'), uint8_t('['), uint8_t('@'), uint8_t(0xB5), uint8_t(0xAB), uint8_t(0x96)}) {
        EXPECT_EQ(toUpper1251(c), c);
        EXPECT_EQ(toLower1251(c), c);
    }
}

TEST(Cp1251Case, CompareIgnoresCase) {
    EXPECT_EQ(compareNoCase1251("Book.TXT", "book.txt"), 0);
    EXPECT_EQ(compareNoCase1251("\xCA\xCD\xC8\xC3\xC0.txt", "\xEA\xED\xE8\xE3\xE0.TXT"),
              0);  // a Russian word
    EXPECT_LT(compareNoCase1251("abc", "abd"), 0);
    EXPECT_GT(compareNoCase1251("abcd", "abc"), 0);
    // No terminators here, so the lengths alone bound the comparison: with 2 the "x" of b is not
    // seen, with 3 it makes b the longer one and a the lesser.
    const uint8_t a[] = {'A', 0xA8}, b[] = {'a', 0xB8, 'x'};
    EXPECT_EQ(compareNoCase1251(a, 2, b, 2), 0);
    EXPECT_LT(compareNoCase1251(a, 2, b, 3), 0);
}

// Every UTF-16 unit against glibc's iconv: where Windows-1251 has the character, its byte. Where it
// has not, the system's conversion gives a best-fit substitute or "?", which iconv does not know; the
// Win32 test cp1251_table_test compares every unit with the system itself.
TEST(Cp1251Unicode, MatchesIconvWhereTheCodePageHasTheCharacter) {
    iconv_t cd = iconv_open("CP1251", "UCS-2LE");
    ASSERT_NE(cd, iconv_t(-1));
    int mismatches = 0, substitutes = 0;
    for (uint32_t u = 0; u < 65536; ++u) {
        char in[2] = {char(u & 0xFF), char(u >> 8)}, out[4] = {};
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = 2, outLeft = sizeof out;
        // Resets the descriptor's state, so that a unit that failed cannot affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        uint8_t byte = unicodeTo1251(uint16_t(u));
        // iconv has no single byte for this unit. U+00E9 ends here, and as unicodeTo1251 gives "e"
        // for it, it counts as a substitute.
        if (r == size_t(-1) || outPtr - out != 1) {
            substitutes += byte != '?';
            continue;
        }
        // The count goes up for each differing byte, but only the first nine are printed.
        if (byte != uint8_t(out[0]) && ++mismatches < 10)
            ADD_FAILURE() << std::hex << "U+" << u << " gives " << int(byte) << ", iconv "
                          << int(uint8_t(out[0]));
    }
    iconv_close(cd);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(substitutes, 300);  // the best-fit letters and signs
}

TEST(Cp1251Unicode, BestFitSubstitutes) {
    struct Case {
        uint16_t unit;
        uint8_t byte;
    };
    const Case cases[] = {
        {0x00E9, 'e'}, {0x00C0, 'A'}, {0x0151, 'o'}, {0x00F1, 'n'}, {0x00E7, 'c'}, {0x00FC, 'u'},
        {0x00C9, 'E'}, {0x00DF, '?'}, {0x4E2D, '?'}, {0xFFFD, '?'}, {0xD800, '?'}, {0x0410, 0xC0},
    };
    for (const Case& c : cases) EXPECT_EQ(unicodeTo1251(c.unit), c.byte) << std::hex << c.unit;
}

TEST(Cp1251Unicode, BothWaysAgree) {
    for (int c = 0; c < 256; ++c) {
        // The table entry of this byte is 0, so the way back cannot return to 0x98.
        if (c == 0x98) continue;
        EXPECT_EQ(unicodeTo1251(kUnicodeOf1251.unit[c]), c) << std::hex << c;
    }
    EXPECT_EQ(kUnicodeOf1251.unit[0x98], 0);
    EXPECT_EQ(unicodeTo1251(0x98), 0x98);  // the system keeps the control character U+0098 as byte 98
    EXPECT_EQ(kUnicodeOf1251.unit[0xC0], 0x410);
    EXPECT_EQ(kUnicodeOf1251.unit[0x88], 0x20AC);
}
