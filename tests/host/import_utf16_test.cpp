/*
 * Checks byte order mark detection and the UTF-16 to UTF-8 conversion. Hand-picked byte strings
 * cover partial marks, broken surrogate pairs and an odd last byte, then a sweep of the first
 * plane is compared with iconv. Conversions go through decoded(), which also checks that the
 * output stays within the bound utf8Capacity gives.
 */
#include "import/utf16.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace {

std::string decoded(const std::string& bytes, bool bigEndian) {
    // The extra byte keeps the vector non-empty, so out.data() is a real address even if the
    // capacity for empty input is 0.
    std::vector<uint8_t> out(size_t(utf8Capacity(uint32_t(bytes.size()))) + 1);
    uint32_t n = utf16ToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                             bigEndian, out.data());
    EXPECT_LE(n, utf8Capacity(uint32_t(bytes.size())));
    return std::string(reinterpret_cast<const char*>(out.data()), n);
}

TEST(TextMark, Marks) {
    struct Case {
        std::string bytes;
        TextMark mark;
        uint32_t length;
    };
    // A hex escape takes in all hex digits after it, so "\x00" and "a" are separate literals; the
    // length 4 keeps the zero byte.
    const Case cases[] = {
        {"\xEF\xBB\xBFtext", Utf8Mark, 3},
        {"\xEF\xBB", NoMark, 0},
        {"\xFF\xFE", Utf16LeMark, 2},
        {std::string("\xFE\xFF\x00"
                     "a",
                     4),
         Utf16BeMark, 2},
        {"\xFF", NoMark, 0},
        {"", NoMark, 0},
        {"\xFE\xFE", NoMark, 0},
        {"a\xEF\xBB\xBF", NoMark, 0},
    };
    for (const Case& c : cases) {
        TextMark mark =
            textMarkOf(reinterpret_cast<const uint8_t*>(c.bytes.data()), uint32_t(c.bytes.size()));
        EXPECT_EQ(mark, c.mark) << c.bytes;
        EXPECT_EQ(markLength(mark), c.length) << c.bytes;
    }
}

TEST(Utf16ToUtf8, Cases) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string bytes;
        bool bigEndian;
        std::string text;
    };
    // Units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8. A
    // high surrogate with no low one after it becomes one replacement, and the next unit is read
    // afresh, so the second of two high surrogates can still form a pair.
    const Case cases[] = {
        {"ASCII", std::string("a\0b\0", 4), false, "ab"},
        {"big-endian", std::string("\0a\x04\x10\x20\xAC", 6), true, u8"a\u0410\u20AC"},
        {"little-endian letters", "\x10\x04\x4F\x04", false, u8"\u0410\u044F"},
        {"a surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), false, "\xF0\x9F\x98\x80"},
        {"a surrogate pair, big-endian", std::string("\xD8\x3D\xDE\x00", 4), true, "\xF0\x9F\x98\x80"},
        {"the last plane's last character", "\xFF\xDB\xFF\xDF", false, "\xF4\x8F\xBF\xBF"},
        {"a high surrogate before a letter",
         std::string("\x3D\xD8"
                     "a\0",
                     4),
         false, replacement + "a"},
        {"a low surrogate alone", std::string("\x00\xDE", 2), false, replacement},
        {"a high surrogate at the end", std::string("a\0\x3D\xD8", 4), false, "a" + replacement},
        {"two high surrogates and a low one", std::string("\x3D\xD8\x3D\xD8\x00\xDE", 6), false,
         replacement + "\xF0\x9F\x98\x80"},
        {"a last byte without its partner", std::string("a\0b", 3), false, "a" + replacement},
        {"a mark inside the text is a character", "\xFF\xFE", false, "\xEF\xBB\xBF"},
        {"a NUL unit", std::string("\0\0", 2), false, std::string("\0", 1)},
        {"nothing", "", false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(decoded(c.bytes, c.bigEndian), c.text) << c.name;
}

// Every unit of the first plane outside the surrogates, in both byte orders, against glibc's iconv.
TEST(Utf16ToUtf8, MatchesIconvOnTheWholeFirstPlane) {
    for (bool bigEndian : {false, true}) {
        std::string units;
        for (uint32_t u = 1; u < 0x10000; ++u) {
            // iconv fails on a lone surrogate, while the converter writes a replacement, so the
            // two can't be compared there.
            if (u >= 0xD800 && u < 0xE000) continue;
            char high = char(u >> 8), low = char(u & 0xFF);
            units += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        iconv_t cd = iconv_open("UTF-8", bigEndian ? "UTF-16BE" : "UTF-16LE");
        ASSERT_NE(cd, iconv_t(-1));
        // A two-byte unit of this plane takes at most three bytes in UTF-8, so twice the input
        // size is enough; outLeft then tells how much to trim.
        std::string expected(units.size() * 2, '\0');
        char* in = &units[0];
        char* out = &expected[0];
        size_t inLeft = units.size(), outLeft = expected.size();
        ASSERT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), size_t(-1));
        iconv_close(cd);
        expected.resize(expected.size() - outLeft);
        EXPECT_TRUE(decoded(units, bigEndian) == expected) << bigEndian;
    }
}

}  // namespace
