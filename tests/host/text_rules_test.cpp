// The characters with rules of their own, as the line breaker and the justification treat them
// (view/unit_rules.h), and what the text on screen keeps of the program's older texts: a Russian text
// with stress marks breaks as without them, and the positions records stored reopen the same lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "import/cp1251.h"
#include "import/display_text.h"
#include "import/load_document.h"
#include "view/justify.h"
#include "view/layout.h"
#include "view/line_breaker.h"
#include "view/line_table.h"

#include "test_support.h"
#include "widths_support.h"

namespace {

const int32_t kDejaVuSans16[256] = {
#include "bench/dejavu_sans_16px_widths.inc"
};

// DejaVu Sans at 16 pixels for the Windows-1251 characters, as measured under Wine; every other unit
// 9 pixels before the rules (a combining mark's measured advance is not what the view uses).
struct DejaVuWidths : TestWidths {
    DejaVuWidths() {
        std::vector<int32_t> of(65536, 9);
        for (int b = 0; b < 256; ++b) of[kUnicodeOf1251.unit[b]] = kDejaVuSans16[b];
        fill([&of](char16_t unit) { return of[unit]; });
    }
};

std::vector<std::u16string> linesOf(const std::u16string& text, const CharWidths& widths, uint32_t maxWidth) {
    LineTable table = breakLines(text.data(), uint32_t(text.size()), widths, maxWidth);
    std::vector<std::u16string> lines;
    for (uint32_t i = 0; i < lineCount(table); ++i) {
        uint32_t start = lineStart(table, i);
        lines.push_back(text.substr(start, lineEnd(table, i, uint32_t(text.size())) - start));
    }
    releaseLineTable(table);
    return lines;
}

struct RuleBreakCase {
    const char* name;
    std::u16string text;
    uint32_t maxWidth;
    std::vector<std::u16string> lines;
};

// Every unit 10 pixels, 'W' 100, the pair U+1F600 10 and U+1F601 100 (the rules give combining marks,
// soft hyphens, U+200B and U+FEFF no width).
TEST(TextRules, LineBreaks) {
    const RuleBreakCase cases[] = {
        {"a mark stays with an over-wide letter", u"W\u0301ab", 50, {u"W\u0301", u"ab"}},
        {"a mark after a break space stays on its line", u"ab \u0301cd", 30, {u"ab \u0301", u"cd"}},
        {"marks take no room", u"a\u0301\u0300b\u0301cde", 50, {u"a\u0301\u0300b\u0301cde"}},
        {"a pair is one character", u"ab\U0001F600cd", 30, {u"ab\U0001F600", u"cd"}},
        {"a pair is cut before, never inside", u"abc\U0001F600", 35, {u"abc", u"\U0001F600"}},
        {"an over-wide pair alone", u"a\U0001F601b", 50, {u"a", u"\U0001F601", u"b"}},
        {"a soft hyphen breaks with room for its hyphen", u"abc\u00ADdef", 50, {u"abc\u00AD", u"def"}},
        {"a soft hyphen whose hyphen does not fit is passed",
         u"ab\u00ADcd\u00ADef",
         45,
         {u"ab\u00AD", u"cd\u00ADef"}},
        {"no cut right after a soft hyphen", u"abcd\u00ADef", 45, {u"abcd", u"\u00ADef"}},
        {"nor right after two", u"abcd\u00AD\u00ADef", 45, {u"abcd", u"\u00AD\u00ADef"}},
        {"soft hyphens take no room",
         u"a\u00ADb\u00ADc\u00ADd\u00ADe",
         50,
         {u"a\u00ADb\u00ADc\u00ADd\u00ADe"}},
        {"a space breaks", u"ab cdef", 50, {u"ab ", u"cdef"}},
        {"a no-break space does not", u"ab\u00A0cdef", 50, {u"ab\u00A0cd", u"ef"}},
        {"U+200B breaks", u"abc\u200Bdefg", 50, {u"abc\u200B", u"defg"}},
        {"U+200B takes no room", u"ab\u200B\u200B\u200Bcde", 50, {u"ab\u200B\u200B\u200Bcde"}},
        {"U+FEFF takes no room and does not break", u"ab\uFEFFcdef", 50, {u"ab\uFEFFcde", u"f"}},
    };
    TestWidths widths;
    widths.set('W', 100);
    widths.setPair(0x1F600, 10);
    widths.setPair(0x1F601, 100);
    for (const RuleBreakCase& c : cases)
        EXPECT_EQ(linesOf(c.text, widths.table(), c.maxWidth), c.lines) << c.name;
}

struct RuleJustifyCase {
    const char* name;
    std::u16string line;
    bool paragraphEnd;
    int32_t textWidth;
    std::vector<int32_t> advances;
    bool showsHyphen;
};

TEST(TextRules, Justification) {
    const RuleJustifyCase cases[] = {
        {"a soft hyphen ending a stretched line is a hyphen",
         u"ab cd\u00AD",
         false,
         80,
         {10, 10, 30, 10, 10, 10},
         true},
        {"but not at a paragraph's end", u"ab cd\u00AD", true, 80, {10, 10, 10, 10, 10, 0}, false},
        {"and once the trailing spaces are gone",
         u"ab cd\u00AD  ",
         false,
         80,
         {10, 10, 30, 10, 10, 10},
         true},
        {"a soft hyphen inside a line takes no room",
         u"ab\u00ADcd ef",
         false,
         80,
         {10, 10, 0, 10, 10, 20, 10, 10},
         false},
        {"a combining mark has no advance", u"a\u0301b c", false, 50, {10, 0, 10, 20, 10}, false},
        {"a pair's advance is on its first unit", u"a\U0001F600 b", false, 60, {10, 20, 0, 20, 10}, false},
        {"a no-break space is no gap", u"a\u00A0b c", false, 60, {10, 10, 10, 20, 10}, false},
        {"U+200B and U+FEFF have no advance", u"a\u200Bb\uFEFF c", false, 50, {10, 0, 10, 0, 20, 10}, false},
    };
    TestWidths widths;
    widths.setPair(0x1F600, 20);
    for (const RuleJustifyCase& c : cases) {
        auto length = uint32_t(c.line.size());
        int32_t advances[16] = {};
        justifyLine(c.line.data(), length, c.paragraphEnd, widths.table(), c.textWidth, advances);
        EXPECT_EQ(std::vector<int32_t>(advances, advances + length), c.advances) << c.name;
        EXPECT_EQ(lineShowsHyphen(c.line.data(), length, c.paragraphEnd), c.showsHyphen) << c.name;
    }
}

// Stress marks (U+0301) after every other vowel of a Russian text: the same lines as the text without
// them, each with its marks.
TEST(TextRules, StressMarksBreakAsWithoutThem) {
    const std::u16string vowels = u"\u0430\u0435\u0438\u043E\u0443\u044B\u044D\u044E\u044F\u0410\u0415\u041E";
    std::u16string plain = widened(readCorpus("txt/fbsample_voina-i-mir.libru.cp1251.crlf.txt"));
    ASSERT_GT(plain.size(), 8000u);
    std::u16string stressed;
    uint32_t seen = 0;
    for (char16_t unit : plain) {
        stressed += unit;
        if (vowels.find(unit) != std::u16string::npos && seen++ % 2 == 0) stressed += u'\u0301';
    }
    DejaVuWidths widths;
    for (uint32_t maxWidth : {300u, 1906u}) {
        std::vector<std::u16string> lines = linesOf(stressed, widths.table(), maxWidth);
        for (std::u16string& line : lines)
            line.erase(std::remove(line.begin(), line.end(), u'\u0301'), line.end());
        EXPECT_EQ(lines, linesOf(plain, widths.table(), maxWidth)) << maxWidth;
    }
}

// The reading positions the program stored before its text on screen was UTF-16 (the offsets of line
// starts, in bytes of its Windows-1251 text) are the same lines' starts in the text on screen now.
TEST(TextRules, OldPositionsReopenTheSameLines) {
    FILE* f = std::fopen((std::string(TEVRANO_FIXTURES_DIR) + "/view/old_positions.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    DejaVuWidths widths;
    char path[256], hex[64];
    unsigned line = 0, offset = 0, rows = 0;
    char row[512];
    while (std::fgets(row, sizeof row, f)) {
        if (row[0] == '#') continue;
        ASSERT_EQ(std::sscanf(row, "%255s %u %u %63s", path, &line, &offset, hex), 4) << row;
        ++rows;
        std::string bytes = readCorpus(path);
        MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
        DocumentState state;
        RawText raw;
        DocumentText shown;
        ASSERT_TRUE(loadDocument(memoryDocumentFile(memory), state, raw, nullptr)) << path;
        ASSERT_TRUE(makeDisplayText(raw, state.documentEncoding, state.documentFormat, shown)) << path;
        LineTable table = breakLines(shown.text, shown.textLength, widths.table(), 1906);
        uint32_t found = lineForOffset(table, offset);
        EXPECT_EQ(found, line) << path << " at " << offset;
        EXPECT_EQ(lineStart(table, found), offset) << path;
        std::string start;
        for (uint32_t i = offset; i < shown.textLength && start.size() < std::string(hex).size(); ++i) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", unicodeTo1251(shown.text[i]));
            start += two;
        }
        EXPECT_EQ(start, hex) << path << " line " << line;
        releaseLineTable(table);
        free(shown.textBlock);
    }
    std::fclose(f);
    EXPECT_GT(rows, 40u);
}

// Positions found while loading (offsets into the raw text) come out of the conversion as the offsets
// of their characters in the text on screen, and the raw block is released.
TEST(DisplayText, RawOffsetsBecomeOffsetsOnScreen) {
    std::string bytes = "a\xD0\xB1&amp;c";  // a, a Cyrillic letter in UTF-8, an entity, c
    RawText raw;
    raw.text = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(raw.text, bytes.data(), bytes.size());
    raw.textLength = uint32_t(bytes.size());
    raw.textBlock = raw.text;
    uint32_t offsets[] = {0, 1, 2, 3, 7, 8, 9};
    DocumentText shown;
    ASSERT_TRUE(makeDisplayText(raw, UTF8, HTML, shown, offsets, 7));
    EXPECT_EQ(raw.text, nullptr);
    EXPECT_EQ(std::u16string(shown.text, shown.textLength), u"a\u0431&c");
    EXPECT_EQ(std::vector<uint32_t>(offsets, offsets + 7), (std::vector<uint32_t>{0, 1, 1, 2, 2, 3, 4}));
    free(shown.textBlock);
}

}  // namespace
