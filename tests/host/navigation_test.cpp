/*
 * Checks the pieces behind moving about in a text: the back and forward history, the parsing of a
 * "go to" entry, the estimates of reading time, and the lookup of chapters. Positions are plain
 * 32-bit offsets, and the functions are called directly on small hand-made values. Many of the
 * checks are about edges: an empty history, input out of range, a speed of zero, results too big
 * for 32 bits, and offsets before the first chapter.
 */
#include <gtest/gtest.h>

#include <string>

#include "view/chapters.h"
#include "view/navigation.h"

namespace {

// goBack and goForward are given the present position, because each leaves it behind for the
// other: going back from 300 yields 200, and going forward from 200 later yields 300 again,
// although 300 was never pushed.
TEST(History, BackAndForwardReturnEachOther) {
    PositionHistory h;
    uint32_t to = 0;
    EXPECT_FALSE(goBack(h, 5, &to));
    pushJump(h, 100);  // at 100, jumped to 200
    pushJump(h, 200);  // at 200, jumped to 300
    ASSERT_TRUE(goBack(h, 300, &to));
    EXPECT_EQ(to, 200u);
    ASSERT_TRUE(goBack(h, 200, &to));
    EXPECT_EQ(to, 100u);
    EXPECT_FALSE(goBack(h, 100, &to));
    ASSERT_TRUE(goForward(h, 100, &to));
    EXPECT_EQ(to, 200u);
    ASSERT_TRUE(goForward(h, 200, &to));
    EXPECT_EQ(to, 300u);
    EXPECT_FALSE(goForward(h, 300, &to));
    // A jump after going back drops the way forward.
    ASSERT_TRUE(goBack(h, 300, &to));
    // At this point 100 lies behind and 300 ahead. The new jump puts 200 on the way back and
    // discards 300.
    pushJump(h, 200);
    EXPECT_FALSE(goForward(h, 999, &to));
    ASSERT_TRUE(goBack(h, 999, &to));
    EXPECT_EQ(to, 200u);
    clearHistory(h);
    EXPECT_FALSE(goBack(h, 1, &to));
}

TEST(History, HoldsFiftyPositions) {
    PositionHistory h;
    // Ten more than fit. The oldest are dropped, so 1 to 10 are lost and 11 is the last one
    // reached going back.
    for (uint32_t i = 1; i <= 60; i++) pushJump(h, i);
    uint32_t to = 0, steps = 0, oldest = 0;
    // Ends when goBack finds nothing more and returns false. The full fifty steps also show that
    // leaving the present position behind costs no older entry.
    while (goBack(h, 0, &to)) {
        oldest = to;
        steps++;
    }
    EXPECT_EQ(steps, kHistorySize);
    EXPECT_EQ(oldest, 11u);
}

TEST(GoTo, ReadsPercentagesAndLines) {
    // One percent is 10000 millionths, so "12,25%" gives 122500. Four decimals are the finest this
    // unit can hold, and a fifth makes the input invalid instead of being rounded. Lines count
    // from 1, must be whole numbers, and must fit in 32 bits: 4294967296 is one too many.
    struct Case {
        const char16_t* text;
        bool asLine;
        GoToKind kind;
        uint32_t value;  // millionths or line
    } cases[] = {
        {u"50", false, GoToKind::Percent, 500000},
        {u" 50 % ", false, GoToKind::Percent, 500000},
        {u"12.5", false, GoToKind::Percent, 125000},
        {u"12,25%", false, GoToKind::Percent, 122500},
        {u"0", false, GoToKind::Percent, 0},
        {u"100", false, GoToKind::Percent, 1000000},
        {u"100.0", false, GoToKind::Percent, 1000000},
        {u"99.9999", false, GoToKind::Percent, 999999},
        {u"100.01", false, GoToKind::Invalid, 0},
        {u"101", false, GoToKind::Invalid, 0},
        {u"1.23456", false, GoToKind::Invalid, 0},
        {u"-5", false, GoToKind::Invalid, 0},
        {u"", false, GoToKind::Invalid, 0},
        {u"%", false, GoToKind::Invalid, 0},
        {u".5", false, GoToKind::Invalid, 0},
        {u"5.", false, GoToKind::Percent, 50000},
        {u"abc", false, GoToKind::Invalid, 0},
        {u"99999999999999", false, GoToKind::Invalid, 0},
        {u"1", true, GoToKind::Line, 1},
        {u" 1234 ", true, GoToKind::Line, 1234},
        {u"0", true, GoToKind::Invalid, 0},
        {u"12.5", true, GoToKind::Invalid, 0},
        {u"12%", true, GoToKind::Invalid, 0},
        {u"4294967296", true, GoToKind::Invalid, 0},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        GoToRequest r = parseGoTo(text.data(), uint32_t(text.size()), c.asLine);
        EXPECT_EQ(r.kind, c.kind) << std::string(text.begin(), text.end());
        // For invalid input only the kind is compared; the 0 in those rows is a filler.
        if (c.kind == GoToKind::Percent) {
            EXPECT_EQ(r.millionths, c.value);
        } else if (c.kind == GoToKind::Line) {
            EXPECT_EQ(r.line, c.value);
        }
    }
    // The product needs more than 32 bits: 4000000000 times 1000000 must not wrap. The division
    // rounds down, so 3 at 999999 millionths, 2.999997, gives 2 and stays short of the end.
    EXPECT_EQ(offsetForMillionths(1000, 500000), 500u);
    EXPECT_EQ(offsetForMillionths(4000000000u, 1000000), 4000000000u);
    EXPECT_EQ(offsetForMillionths(3, 999999), 2u);
}

TEST(TimeLeft, SpeedArithmetic) {
    // 20 ms a tick at 96 dpi: 50 pixels a second; 1000 pixels take 20 s.
    EXPECT_EQ(secondsForPixels(1000, 20, 96), 20u);
    // At 192 dpi a tick moves two pixels.
    EXPECT_EQ(secondsForPixels(1000, 20, 192), 10u);
    // A delay of 0 has no speed to divide by and gives 0.
    EXPECT_EQ(secondsForPixels(1000, 0, 96), 0u);
    // At one pixel a second this would take 2^40 seconds, so the result stops at the largest
    // 32-bit value instead of wrapping.
    EXPECT_EQ(secondsForPixels(uint64_t(1) << 40, 1000, 96), UINT32_MAX);
    // 20-pixel lines at 50 pixels a second: 150 lines a minute; 10 words over 2 lines: 750 a minute.
    EXPECT_EQ(wordsPerMinute(10, 2, 20, 20, 96), 750u);
    // No lines means no average of words per line, so the answer is 0 and not a division by zero.
    EXPECT_EQ(wordsPerMinute(10, 0, 20, 20, 96), 0u);
    const std::u16string line =
        u"\u0412 \u043B\u0435\u0441\u0443 \u2014 \u0451\u043B\u043A\u0430, tree-top 42!";
    EXPECT_EQ(countWords(line.data(), uint32_t(line.size())), 6u);
    // Room for 15 units and the closing zero; the longest duration below has to fit in it.
    char16_t out[16];
    formatDuration(42, out);
    EXPECT_EQ(std::u16string(out), u"42 \u0441");
    formatDuration(7 * 60 + 10, out);
    EXPECT_EQ(std::u16string(out), u"7 \u043C\u0438\u043D");
    // Minutes after an hour are padded to two digits: 3900 seconds show 05, not 5.
    formatDuration(3600 + 5 * 60, out);
    EXPECT_EQ(std::u16string(out), u"1 \u0447 05 \u043C\u0438\u043D");
    formatDuration(UINT32_MAX, out);
    EXPECT_LT(std::u16string(out).size(), 16u);
}

}  // namespace

namespace {

TEST(Chapters, TheChapterOfAnOffsetAndItsEnd) {
    uint32_t starts[] = {10, 50, 90};
    // Where each title begins in titles: A at 0, B at 2 and C at 4, each ended by a zero.
    uint32_t titleAt[] = {0, 2, 4};
    char16_t titles[] = u"A\0B\0C";
    Chapters c;
    c.starts = starts;
    c.titleAt = titleAt;
    c.titles = titles;
    c.count = 3;
    // Text before the first chapter has index -1. The other functions accept that index:
    // chapterEnd answers with the first chapter's start, 10, and chapterTitle with an empty
    // string.
    EXPECT_EQ(chapterIndexAt(c, 0), -1);
    EXPECT_EQ(chapterIndexAt(c, 10), 0);
    EXPECT_EQ(chapterIndexAt(c, 49), 0);
    EXPECT_EQ(chapterIndexAt(c, 50), 1);
    EXPECT_EQ(chapterIndexAt(c, 1000), 2);
    EXPECT_EQ(chapterEnd(c, 0, 200), 50u);
    // The last chapter has no successor, so it ends at the text size passed in.
    EXPECT_EQ(chapterEnd(c, 2, 200), 200u);
    EXPECT_EQ(chapterEnd(c, -1, 200), 10u);
    EXPECT_EQ(std::u16string(chapterTitle(c, 1)), u"B");
    EXPECT_EQ(std::u16string(chapterTitle(c, -1)), u"");
    Chapters none;
    EXPECT_EQ(chapterIndexAt(none, 5), -1);
    // Without chapters, the stretch before the first one is the whole text.
    EXPECT_EQ(chapterEnd(none, -1, 7), 7u);
}

}  // namespace
