/*
 * Checks how text is broken into lines by pixel width, and how the table that stores the line
 * starts grows. breakLines takes UTF-16 units, a width table and a maximum width, and returns a
 * LineTable that the caller must release. The first word of the table is the length in bytes of
 * the used part, itself included; the line starts follow, and then a zero word. Most tests read
 * the table through lineCount, lineStart and lineEnd, while a few look at the raw words to pin
 * down that layout.
 */
#include "view/line_breaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/line_table.h"

#include "widths_support.h"

namespace {

// Every unit 10 pixels wide, except a few that tests pick out.
struct FixtureWidths : TestWidths {
    FixtureWidths() { set('W', 100); }  // wider than the text width of the table below
};

// Breaks the text and cuts the original bytes at the resulting offsets. This works only while one
// byte becomes one unit, so that an offset means the same place in both strings.
std::vector<std::string> linesOf(const std::string& bytes, uint32_t maxWidth) {
    FixtureWidths widths;
    std::u16string text = widened(bytes);
    LineTable table = breakLines(text.data(), uint32_t(text.size()), widths.table(), maxWidth);
    std::vector<std::string> lines;
    uint32_t count = lineCount(table);
    for (uint32_t i = 0; i < count; ++i) {
        // The table stores starts only, so lineEnd is also given the text's size, which it needs
        // for the last line.
        uint32_t start = lineStart(table, i), end = lineEnd(table, i, uint32_t(text.size()));
        lines.push_back(bytes.substr(start, end - start));
    }
    // Word 0 is the length and the starts take words 1 to count, so the closing zero is at count +
    // 1.
    EXPECT_EQ(table.words[count + 1], 0u) << "zero word after the last entry";
    releaseLineTable(table);
    return lines;
}

struct BreakCase {
    const char* name;
    std::string text;
    // In pixels, at 10 for each unit but W: a width of 50 holds five characters.
    uint32_t maxWidth;
    std::vector<std::string> lines;
};

TEST(BreakLines, Cases) {
    // The lines of a case joined together give its text again, as spaces and CR LF stay on the
    // line they end. Two traces: "well-known" at 70 fits up to "well-kn", the o overflows, and the
    // break goes back to just after the hyphen. In "abcde   " at 50 the spaces overflow but stay
    // on the line, so the next line starts at the end of the text and is empty. A width of -6 is
    // 4294967290 when unsigned, which no line here reaches.
    const BreakCase cases[] = {
        {"paragraph then line", "abc\r\ndef", 1000, {"abc\r\n", "def"}},
        {"trailing CR LF starts no line", "abc\r\n", 1000, {"abc\r\n"}},
        {"lone CR LF", "\r\n", 1000, {"\r\n"}},
        {"two CR LF give an empty line", "ab\r\n\r\ncd", 1000, {"ab\r\n", "\r\n", "cd"}},
        {"lone CR and LF are characters", "a\rb\nc", 1000, {"a\rb\nc"}},
        {"CR as the last byte", "ab\r", 1000, {"ab\r"}},
        {"word cut where it overflows", "abcdefghij", 50, {"abcde", "fghij"}},
        {"over-wide character alone", "aWb", 50, {"a", "W", "b"}},
        {"over-wide character first", "Wab", 50, {"W", "ab"}},
        {"break after hyphen", "well-known", 70, {"well-", "known"}},
        {"space before hyphen wins when later", "well- known", 80, {"well- ", "known"}},
        {"break after the last space", "ab cd ef", 70, {"ab cd ", "ef"}},
        {"overflowing space stays on the line", "abcde  fg", 50, {"abcde  ", "fg"}},
        {"leading spaces then a long word", "   abcdefg", 50, {"   ab", "cdefg"}},
        {"spaces to the end give an empty last line", "abcde   ", 50, {"abcde   ", ""}},
        {"hyphen at the line start is no break", "-abcdef", 50, {"-abcd", "ef"}},
        {"hyphen at the overflow is not tested", "abcd-ef", 40, {"abcd", "-ef"}},
        {"width below zero breaks only at CR LF", "abc def\r\nghi", uint32_t(-6), {"abc def\r\n", "ghi"}},
        {"each line measured again", "aaaa bbbb cc", 50, {"aaaa ", "bbbb ", "cc"}},
    };
    for (const BreakCase& c : cases) EXPECT_EQ(linesOf(c.text, c.maxWidth), c.lines) << c.name;
}

// Even with no text there is a block to release. Its length word is 4, counting only itself, and
// the closing zero follows at once.
TEST(BreakLines, EmptyTextHasNoEntries) {
    FixtureWidths widths;
    LineTable table = breakLines(nullptr, 0, widths.table(), 100);
    ASSERT_NE(table.words, nullptr);
    EXPECT_EQ(table.words[0], 4u);
    EXPECT_EQ(table.words[1], 0u);
    EXPECT_EQ(lineCount(table), 0u);
    releaseLineTable(table);
}

// With a at 10 and n at -20 the sum is -10, or 4294967286 unsigned, far over 100, so the line
// breaks before n. Alone on its line n is still too wide, like an over-wide character, and b goes
// to a third line.
TEST(BreakLines, NegativeWidthsCompareUnsigned) {
    FixtureWidths widths;
    widths.set('n', -20);  // the running sum goes below zero: as unsigned it is huge
    std::u16string text = u"anb";
    LineTable table = breakLines(text.data(), uint32_t(text.size()), widths.table(), 100);
    ASSERT_EQ(lineCount(table), 3u);
    EXPECT_EQ(lineStart(table, 1), 1u);
    EXPECT_EQ(lineStart(table, 2), 2u);
    releaseLineTable(table);
}

TEST(BreakLines, LongTextCrossesTheGrowthBoundary) {
    // 30000 lines of "line\r\n": the first block holds about 25000 entries.
    std::u16string text;
    const uint32_t lines = 30000;
    for (uint32_t i = 0; i < lines; ++i) text += u"line\r\n";
    FixtureWidths widths;
    LineTable table = breakLines(text.data(), uint32_t(text.size()), widths.table(), 1000);
    ASSERT_NE(table.words, nullptr);
    // Proves that the table really outgrew its first block; otherwise the checks below would say
    // nothing about copying.
    EXPECT_GT(table.capacity, kLineTableFirstBlock);
    EXPECT_EQ(table.capacity % kLineTableGrowth, 0u);
    ASSERT_EQ(lineCount(table), lines);
    // Four bytes for each of the 30000 starts and for the length word itself make 120004.
    EXPECT_EQ(table.words[0], 4 * (lines + 1));
    EXPECT_EQ(table.words[1], 0u);
    EXPECT_EQ(table.words[lines + 1], 0u);
    for (uint32_t i = 0; i < lines; ++i) ASSERT_EQ(lineStart(table, i), 6 * i) << "entry " << i;
    releaseLineTable(table);
}

// Millions of entries (a text of empty lines) are copied a few times, not once per growth step: every
// block is the first one plus whole steps, and a large block grows by close to half its size.
TEST(LineTable, GrowsGeometricallyInWholeSteps) {
    LineTable table = createLineTable();
    ASSERT_NE(table.words, nullptr);
    const uint32_t entries = 5000000;
    std::vector<uint32_t> capacities = {table.capacity};
    for (uint32_t i = 0; i < entries; ++i) {
        // Starts two units apart are what a text of bare CR LF pairs would give.
        ASSERT_TRUE(appendLineStart(table, 2 * i));
        // Notes a capacity only when it changes, so the list holds the first block and then one
        // item per growth.
        if (table.capacity != capacities.back()) capacities.push_back(table.capacity);
    }
    EXPECT_LT(capacities.size(), 20u) << "growths for " << entries << " entries";
    for (size_t k = 1; k < capacities.size(); ++k) {
        EXPECT_EQ((capacities[k] - kLineTableFirstBlock) % kLineTableGrowth, 0u) << capacities[k];
        EXPECT_GE(capacities[k], capacities[k - 1] + kLineTableGrowth);
        // Small blocks need only grow by one whole step. From a million on the factor must be at
        // least 1.45, so 1000000 has to become 1450000 or more; the margin below one half leaves
        // room for rounding to whole steps.
        if (capacities[k - 1] >= 1000000) {
            EXPECT_GE(uint64_t(capacities[k]) * 100, uint64_t(capacities[k - 1]) * 145)
                << "from " << capacities[k - 1];
        }
    }
    ASSERT_EQ(lineCount(table), entries);
    EXPECT_EQ(lineStart(table, 0), 0u);
    EXPECT_EQ(lineStart(table, entries - 1), 2 * (entries - 1));
    EXPECT_EQ(table.words[entries + 1], 0u);
    releaseLineTable(table);
}

TEST(BreakLines, WrappedLinesFitTheWidth) {
    // A long paragraph of words of varied lengths: every line but a single over-wide character is at
    // most maxWidth wide without its trailing spaces, and the lines cover the text exactly.
    std::u16string text;
    for (int i = 0; i < 2000; ++i)
        text += std::u16string(1 + i % 13, char16_t('a' + i % 26)) + (i % 7 ? u" " : u"- ");
    // Not a multiple of 10, so a line can hold 33 units, 330 pixels, and never fills the width
    // exactly.
    const uint32_t maxWidth = 333;
    FixtureWidths widths;
    LineTable table = breakLines(text.data(), uint32_t(text.size()), widths.table(), maxWidth);
    uint32_t count = lineCount(table);
    ASSERT_GT(count, 100u);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t start = lineStart(table, i), end = lineEnd(table, i, uint32_t(text.size()));
        // Compared before the trailing spaces are taken off, so it rules out empty lines and
        // starts that don't advance.
        ASSERT_LT(start, end) << i;
        while (end > start && text[end - 1] == ' ') --end;
        // The text has no W in it, so each unit counts 10 pixels and no line needs the exception
        // for over-wide characters.
        EXPECT_LE((end - start) * 10, maxWidth) << "line " << i;
    }
    releaseLineTable(table);
}

}  // namespace
