/*
 * Checks the arithmetic behind scrolling on plain numbers, with no window: where a scroll
 * operation leads, how far into the text the first line lies as a percentage, and which row the
 * wave redraws next. scrollTarget takes its state as arguments and returns a result, so its cases
 * fit in a table. waveLineDown and waveLineUp instead change firstLine, waveRow and waveNextLine
 * through their arguments, so the wave tests carry those three from call to call and the order of
 * the calls matters. Lines builds the table of line starts that positionPercent reads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "view/line_table.h"
#include "view/scrolling.h"

namespace {

// Works as a marker in the expected column, so a case cannot ask for this number as a real target
// line.
constexpr uint32_t kUnchanged = 0xFFFFFFFFu;

struct ScrollCase {
    const char* name;
    ScrollOperation operation;
    uint32_t firstLine, lineCount, visibleLines;
    uint32_t expected;  // kUnchanged: nothing more happens
    int32_t track = 0;
};

TEST(ScrollTarget, Operations) {
    const ScrollCase cases[] = {
        {"page down from the top keeps one line", kScrollPageDown, 0, 100, 10, 9},
        {"page down near the end stops at the free bottom row", kScrollPageDown, 88, 100, 10, 91},
        {"page down at the end", kScrollPageDown, 91, 100, 10, kUnchanged},
        {"page down past the end", kScrollPageDown, 95, 100, 10, kUnchanged},
        {"page down on a short text", kScrollPageDown, 0, 5, 10, kUnchanged},
        {"page down with one row stays (and refreshes)", kScrollPageDown, 3, 100, 1, 3},
        {"page up to the top", kScrollPageUp, 5, 100, 10, 0},
        {"page up by a page less one", kScrollPageUp, 50, 100, 10, 41},
        {"page up at the top", kScrollPageUp, 0, 100, 10, kUnchanged},
        {"line down", kScrollLineDown, 0, 100, 10, 1},
        {"line down to the free bottom row", kScrollLineDown, 90, 100, 10, 91},
        {"line down at the end", kScrollLineDown, 91, 100, 10, kUnchanged},
        {"line down on a short text", kScrollLineDown, 0, 5, 10, kUnchanged},
        {"line up", kScrollLineUp, 7, 100, 10, 6},
        {"line up at the top", kScrollLineUp, 0, 100, 10, kUnchanged},
        {"end", kScrollEnd, 0, 100, 10, 91},
        {"end on a text shorter than the window", kScrollEnd, 0, 5, 10, kUnchanged},
        {"end on a text exactly filling the window", kScrollEnd, 0, 10, 10, kUnchanged},
        {"end with one more line than rows", kScrollEnd, 0, 11, 10, 2},
        {"home", kScrollHome, 57, 100, 10, 0},
        {"home at the top still refreshes", kScrollHome, 0, 100, 10, 0},
        {"thumb track", kScrollThumbTrack, 3, 100, 10, 42, 42},
        {"thumb track held in the range", kScrollThumbTrack, 3, 100, 10, 100, 5000},
        {"thumb track below zero", kScrollThumbTrack, 3, 100, 10, 0, -4},
        // A window lower than one line counts as one row: the steps never pass the last line.
        {"line down without a whole row", kScrollLineDown, 99, 100, 0, 100},
        {"line down without a whole row at the end", kScrollLineDown, 100, 100, 0, kUnchanged},
        {"page up without a whole row", kScrollPageUp, 50, 100, 0, 50},
        {"end without a whole row", kScrollEnd, 0, 100, 0, 100},
        // A window lower than its margins: the unsigned row count is huge.
        {"line down with a huge row count", kScrollLineDown, 3, 100, 0xFFFFFFFFu, kUnchanged},
        {"page up with a huge row count", kScrollPageUp, 30, 100, 0xFFFFFFFFu, 0},
        {"end with a huge row count", kScrollEnd, 30, 100, 0xFFFFFFFFu, kUnchanged},
        {"line down near the top of the numbers", kScrollLineDown, 0xFFFFFFF0u, 0xFFFFFFFFu, 0x20,
         kUnchanged},
    };
    for (const ScrollCase& c : cases) {
        ScrollTarget target = scrollTarget(c.operation, c.firstLine, c.lineCount, c.visibleLines, c.track);
        // The table promises nothing about firstLine when moved is false, so a caller must test
        // moved before using it.
        if (c.expected == kUnchanged) {
            EXPECT_FALSE(target.moved) << c.name;
        } else {
            EXPECT_TRUE(target.moved) << c.name;
            EXPECT_EQ(target.firstLine, c.expected) << c.name;
        }
    }
}

TEST(ScrollTarget, EachOperationAndRepeatedPagesReachTheEnd) {
    EXPECT_EQ(scrollTarget(kScrollPageDown, 0, 100, 10).firstLine, 9u);
    EXPECT_EQ(scrollTarget(kScrollEnd, 0, 100, 10).firstLine, 91u);
    EXPECT_FALSE(scrollTarget(kScrollLineUp, 0, 0, 0).moved);
    EXPECT_EQ(scrollTarget(kScrollPageUp, 5, 0, 10).firstLine, 0u);
    EXPECT_EQ(scrollTarget(kScrollThumbTrack, 0, 100, 0, 17).firstLine, 17u);
    EXPECT_TRUE(scrollTarget(kScrollHome, 0, 0, 0).moved);
    // Paging down from the top ends where End leads, then does nothing; paging up comes back to 0.
    uint32_t line = 0;
    int steps = 0;
    // The pages lead to 9, 18 and so on up to 90 in ten steps; the eleventh would reach 99 and is
    // cut to 91. The loop ends because a page down at 91 reports no move.
    for (ScrollTarget t = scrollTarget(kScrollPageDown, line, 100, 10); t.moved;
         t = scrollTarget(kScrollPageDown, line, 100, 10), ++steps)
        line = t.firstLine;
    EXPECT_EQ(line, 91u);
    EXPECT_EQ(steps, 11);
    for (ScrollTarget t = scrollTarget(kScrollPageUp, line, 0, 10); t.moved;
         t = scrollTarget(kScrollPageUp, line, 0, 10))
        line = t.firstLine;
    EXPECT_EQ(line, 0u);
}

// A table of 100 lines of 10 bytes each, the last one shorter.
struct Lines {
    // Filled with the starts 0, step, 2 * step and so on, and released by the destructor, so an
    // ASSERT that leaves the test early still frees it.
    LineTable table = createLineTable();
    Lines(uint32_t count, uint32_t step) {
        for (uint32_t i = 0; i < count; ++i) EXPECT_TRUE(appendLineStart(table, i * step));
    }
    ~Lines() { releaseLineTable(table); }
};

TEST(PositionPercent, Cases) {
    Lines lines(100, 10);
    ASSERT_NE(lines.table.words, nullptr);
    struct Case {
        uint32_t firstLine, visibleLines, textLength, percent;
    } cases[] = {
        {0, 10, 995, 0},    {50, 10, 995, 50}, {45, 10, 995, 45},  {90, 10, 995, 90},
        {91, 10, 995, 100}, {89, 10, 995, 89}, {33, 10, 1000, 33}, {1, 10, 995, 1},
        {0, 200, 995, 100}, {99, 0, 995, 99},  {100, 0, 995, 100},  // firstLine at the count reads no line
        {5, 10, 0, 100},                                            // an empty text
        {50, 10, 400, 100},  // a start beyond the text's end is held at 100
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionPercent(lines.table, 100, c.firstLine, c.visibleLines, c.textLength), c.percent)
            << "line " << c.firstLine << " rows " << c.visibleLines << " length " << c.textLength;
}

TEST(PositionPercent, LargeTextDoesNotOverflow) {
    // Starts near 4 GB: start x 100 does not fit in 32 bits.
    Lines lines(3, 0x7FFFFFFFu);
    ASSERT_NE(lines.table.words, nullptr);
    EXPECT_EQ(positionPercent(lines.table, 3, 1, 1, 0xFFFFFFFFu), 49u);
    EXPECT_EQ(positionPercent(lines.table, 3, 2, 1, 0xFFFFFFFFu), 99u);
    // Added in 32 bits, 0xFFFFFFFF + 2 would wrap to 1 and look like a place inside the text; the
    // answer must still be 100.
    EXPECT_EQ(positionPercent(lines.table, 3, 0xFFFFFFFFu, 2, 0xFFFFFFFFu), 100u);
}

TEST(PositionPercent, Text) {
    // Exactly enough for the longest result: the ten digits of 4294967295, the percent sign and
    // the ending zero.
    char out[12];
    const struct {
        uint32_t percent;
        const char* text;
    } cases[] = {{0, "0%"}, {7, "7%"}, {45, "45%"}, {100, "100%"}, {0xFFFFFFFFu, "4294967295%"}};
    for (const auto& c : cases) {
        // The filler shows up in the string comparison if the ending zero is not written.
        memset(out, 'x', sizeof out);
        EXPECT_EQ(formatPercent(c.percent, out), strlen(c.text));
        EXPECT_STREQ(out, c.text);
    }
}

TEST(WaveLineDown, WritesTheNextLineRowByRowAndWraps) {
    // 100 lines, 4 rows of 20 pixels, top margin 5, started at line 10.
    uint32_t firstLine = 10, waveRow = 1, waveNextLine = 14;
    // waveRow counts from 1, and row r lies at 5 + (r - 1) * 20. After row 4 the writing goes on
    // at row 1, so the fifth step is back at 5. waveNextLine stays firstLine + visibleLines
    // throughout: 10 + 4 at the start, 15 + 4 at the end.
    const int32_t rows[] = {5, 25, 45, 65, 5};
    for (int i = 0; i < 5; ++i) {
        WaveStep step = waveLineDown(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
        EXPECT_FALSE(step.endReached);
        EXPECT_TRUE(step.drawLine);
        EXPECT_EQ(step.line, 14u + i);
        EXPECT_EQ(step.rowY, rows[i]) << i;
        // Going down, the marker lies at the lower edge of the row just written.
        EXPECT_EQ(step.markerY, rows[i] + 20) << i;
    }
    EXPECT_EQ(firstLine, 15u);
    EXPECT_EQ(waveNextLine, 19u);
    EXPECT_EQ(waveRow, 2u);
}

TEST(WaveLineDown, EndInViewStopsTwoLinesOn) {
    uint32_t firstLine = 96, waveRow = 3, waveNextLine = 100;
    WaveStep step = waveLineDown(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
    EXPECT_TRUE(step.endReached);
    EXPECT_FALSE(step.drawLine);
    EXPECT_EQ(firstLine, 98u);
    firstLine = 98;
    step = waveLineDown(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
    EXPECT_TRUE(step.endReached);
    EXPECT_EQ(firstLine, 99u);  // at most the last line
    // A row left beyond the band starts again at the top row.
    firstLine = 0;
    waveRow = 9;
    waveNextLine = 4;
    step = waveLineDown(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
    EXPECT_EQ(step.rowY, 5);
    EXPECT_EQ(waveRow, 2u);
}

TEST(WaveLineDown, ALineBeyondTheTextIsNotDrawn) {
    uint32_t firstLine = 5, waveRow = 2, waveNextLine = 200;  // damaged by hand
    WaveStep step = waveLineDown(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
    EXPECT_FALSE(step.endReached);
    EXPECT_FALSE(step.drawLine);
}

TEST(WaveLineUp, StepsBackAndPutsTheMarkerAboveTheRow) {
    // After two line downs from line 10 (rows 1 and 2 written): row 3 is next.
    uint32_t firstLine = 12, waveRow = 3, waveNextLine = 16;
    WaveStep step = waveLineUp(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
    EXPECT_FALSE(step.backAtStart);
    EXPECT_EQ(firstLine, 11u);
    EXPECT_EQ(waveRow, 2u);
    EXPECT_EQ(waveNextLine, 15u);
    EXPECT_TRUE(step.drawLine);
    EXPECT_EQ(step.line, 11u);
    EXPECT_EQ(step.rowY, 25);
    EXPECT_EQ(step.markerY, 25);
    // Row 1: the marker goes to the bottom of the band.
    step = waveLineUp(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
    EXPECT_EQ(waveRow, 1u);
    EXPECT_EQ(step.line, 10u);
    EXPECT_EQ(step.rowY, 5);
    // No row lies above row 1, so the marker goes to the lower edge of the last row: 5 + 4 * 20 =
    // 85.
    EXPECT_EQ(step.markerY, 85);
    // Row 0 wraps to the last row.
    step = waveLineUp(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
    EXPECT_EQ(waveRow, 4u);
    EXPECT_EQ(step.rowY, 65);
    EXPECT_EQ(step.line, 9u);
}

TEST(WaveLineUp, TopResetsTheRows) {
    uint32_t firstLine = 1, waveRow = 2, waveNextLine = 5;
    WaveStep step = waveLineUp(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
    EXPECT_TRUE(step.backAtStart);
    EXPECT_FALSE(step.drawLine);
    EXPECT_EQ(firstLine, 0u);
    EXPECT_EQ(waveRow, 1u);
    EXPECT_EQ(waveNextLine, 4u);
    // At the top nothing changes.
    step = waveLineUp(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
    EXPECT_FALSE(step.backAtStart);
    EXPECT_FALSE(step.drawLine);
    EXPECT_EQ(firstLine, 0u);
    // A line before the text (waveNextLine below visibleLines) is not drawn.
    firstLine = 5;
    waveRow = 2;
    // The step lowers this to 1, and 1 - 4 would wrap round in unsigned arithmetic to a huge line
    // number.
    waveNextLine = 2;
    step = waveLineUp(firstLine, waveRow, waveNextLine, 100, 4, 20, 5);
    EXPECT_FALSE(step.drawLine);
}

}  // namespace
