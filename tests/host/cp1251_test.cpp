#include "import/cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251Case, PairsAndNonLetters) {
    struct Row {
        uint8_t upper, lower;
    };
    const Row letters[] = {{'A', 'a'}, {'Z', 'z'}, {0xC0, 0xE0}, {0xDF, 0xFF}, {0xA8, 0xB8},
                           {0x80, 0x90}, {0xA5, 0xB4}, {0xB2, 0xB3}, {0xAF, 0xBF}, {0xA3, 0xBC}};
    for (const Row& r : letters) {
        EXPECT_EQ(toUpper1251(r.lower), r.upper) << int(r.lower);
        EXPECT_EQ(toLower1251(r.upper), r.lower) << int(r.upper);
    }
    for (uint8_t c : {uint8_t('0'), uint8_t('['), uint8_t('@'), uint8_t(0xB5), uint8_t(0xAB), uint8_t(0x96)}) {
        EXPECT_EQ(toUpper1251(c), c);
        EXPECT_EQ(toLower1251(c), c);
    }
}

TEST(Cp1251Case, CompareIgnoresCase) {
    EXPECT_EQ(compareNoCase1251("Book.TXT", "book.txt"), 0);
    EXPECT_EQ(compareNoCase1251("\xCA\xCD\xC8\xC3\xC0.txt", "\xEA\xED\xE8\xE3\xE0.TXT"), 0);  // a Russian word
    EXPECT_LT(compareNoCase1251("abc", "abd"), 0);
    EXPECT_GT(compareNoCase1251("abcd", "abc"), 0);
    const uint8_t a[] = {'A', 0xA8}, b[] = {'a', 0xB8, 'x'};
    EXPECT_EQ(compareNoCase1251(a, 2, b, 2), 0);
    EXPECT_LT(compareNoCase1251(a, 2, b, 3), 0);
}
