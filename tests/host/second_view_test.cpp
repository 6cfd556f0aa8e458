#include <gtest/gtest.h>

#include <initializer_list>

#include "view/layout.h"
#include "view/line_table.h"
#include "view/second_view.h"

namespace {

struct Table {
    LineTable table = createLineTable();
    Table(std::initializer_list<uint32_t> starts) {
        for (uint32_t start : starts) EXPECT_TRUE(appendLineStart(table, start));
    }
    ~Table() { releaseLineTable(table); }
};

// Line lengths 12, 2 (an empty paragraph's CR LF), 40, 7, 1, 30 of a text of 92 units.
constexpr uint32_t kTextLength = 92;
const std::initializer_list<uint32_t> kMainStarts = {0, 12, 14, 54, 61, 62};

TEST(FollowPosition, EqualLayoutsGiveBackEveryRow) {
    Table main(kMainStarts), second(kMainStarts);
    for (uint32_t height : {1u, 7u, 19u, 64u})
        for (uint32_t line = 0; line < lineCount(main.table); ++line)
            for (uint32_t rows = 0; rows < height; ++rows) {
                LinePosition at =
                    followPosition(main.table, height, {line, rows}, second.table, height, kTextLength);
                EXPECT_EQ(at.line, line) << "height " << height << " rows " << rows;
                EXPECT_EQ(at.rowsGone, rows) << "height " << height << " line " << line;
            }
}

// The second layout breaks the text elsewhere and its lines are taller: as the main view moves on row
// by row, the second view never goes back, its line holds the point at the main view's top, and it
// comes through every one of its lines.
TEST(FollowPosition, OtherLayoutMovesOnWithTheMainView) {
    Table main(kMainStarts), second({0, 5, 12, 14, 30, 46, 54, 61, 62, 80});
    const uint32_t mainHeight = 16, secondHeight = 27;
    LinePosition last{0, 0};
    uint32_t linesSeen = 0;
    for (uint32_t line = 0; line < lineCount(main.table); ++line)
        for (uint32_t rows = 0; rows < mainHeight; ++rows) {
            LinePosition at =
                followPosition(main.table, mainHeight, {line, rows}, second.table, secondHeight, kTextLength);
            ASSERT_LT(at.rowsGone, secondHeight);
            bool forward = at.line > last.line || (at.line == last.line && at.rowsGone >= last.rowsGone);
            EXPECT_TRUE(forward) << "main line " << line << " rows " << rows;
            if (at.line != last.line || (line == 0 && rows == 0)) ++linesSeen;
            last = at;
            if (rows == 0) {
                EXPECT_EQ(at.line, lineForOffset(second.table, lineStart(main.table, line)));
            }
        }
    EXPECT_EQ(linesSeen, lineCount(second.table));
}

TEST(FollowPosition, OutOfRangeAndEmpty) {
    Table main(kMainStarts), second({0, 30, 60}), empty({});
    // A line past the table (a table being replaced) stands for the first; rows past the line its last.
    LinePosition at = followPosition(main.table, 10, {99, 3}, second.table, 10, kTextLength);
    EXPECT_EQ(at.line, 0u);
    EXPECT_EQ(at.rowsGone, 1u);  // 3 of 10 rows into 12 units is unit 3.6 of the second's 30
    at = followPosition(main.table, 10, {5, 99}, second.table, 10, kTextLength);
    EXPECT_EQ(at.line, 2u);
    EXPECT_EQ(at.rowsGone, 9u);
    for (const LineTable* t : {&empty.table}) {
        at = followPosition(*t, 10, {2, 2}, second.table, 10, kTextLength);
        EXPECT_EQ(at.line, 0u);
        EXPECT_EQ(at.rowsGone, 0u);
        at = followPosition(main.table, 10, {2, 2}, *t, 10, kTextLength);
        EXPECT_EQ(at.line, 0u);
        EXPECT_EQ(at.rowsGone, 0u);
    }
}

TEST(RowsForward, Cases) {
    struct Case {
        LinePosition from, to;
        uint32_t most, expected;
    } cases[] = {
        {{3, 2}, {3, 2}, 50, 0},
        {{3, 2}, {3, 9}, 50, 7},
        {{3, 9}, {3, 2}, 50, kNotForward},  // back within the line
        {{3, 9}, {2, 2}, 40, kNotForward},  // a line back is most of a round ahead
        {{3, 9}, {2, 2}, 50, 1 + 40 + 2},   // which a short text comes round in
        {{3, 9}, {4, 0}, 50, 1},            // the next line at the top
        {{3, 9}, {5, 4}, 50, 1 + 10 + 4},   // over a whole line
        {{5, 8}, {0, 3}, 50, 2 + 3},        // after the last line the first
        {{5, 8}, {0, 3}, 4, kNotForward},   // further than the picture can be moved
        {{6, 0}, {0, 0}, 50, kNotForward},  // no such line
        {{3, 2}, {3, 7}, 5, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsForward(c.from, c.to, 6, 10, c.most), c.expected)
            << c.from.line << "," << c.from.rowsGone << " to " << c.to.line << "," << c.to.rowsGone;
    EXPECT_EQ(rowsForward({0, 0}, {0, 0}, 0, 10, 50), kNotForward);
}

TEST(ScaledLineHeight, Cases) {
    struct Case {
        uint32_t line, mainHeight, ownHeight, expected;
    } cases[] = {
        {19, 16, 16, 19}, {19, 16, 32, 38}, {19, 16, 24, 29}, {19, 16, 1, 1}, {19, 0, 24, 19}, {3, 100, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaledLineHeight(c.line, c.mainHeight, c.ownHeight), c.expected)
            << c.line << " " << c.mainHeight << " " << c.ownHeight;
}

}  // namespace
