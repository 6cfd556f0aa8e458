#include <gtest/gtest.h>

#include <vector>

#include "view/autoscroll.h"
#include "view/line_table.h"

namespace {

TEST(TickPeriod, SmoothTableForEverySpeed) {
    const uint32_t expected[20] = {1000, 500, 200, 100, 66, 50, 40, 33, 28, 25,
                                   22,   20,  18,  17,  15, 14, 13, 12, 11, 10};
    for (uint32_t speed = 1; speed <= 20; ++speed) {
        EXPECT_EQ(tickPeriodFor(Smooth, speed, 1000000), expected[speed - 1]) << "speed " << speed;
        // The Smooth table is never divided, whatever the timer's limit.
        EXPECT_EQ(tickPeriodFor(Smooth, speed, 50), expected[speed - 1]) << "speed " << speed;
    }
}

TEST(TickPeriod, HalfScreenAndWaveWithoutALimit) {
    for (uint32_t speed = 1; speed <= 61; ++speed) {
        uint32_t steps = 61 - speed;
        EXPECT_EQ(tickPeriodFor(HalfScreen, speed, 1000000), steps ? steps * 3000 : 3000)
            << "speed " << speed;
        EXPECT_EQ(tickPeriodFor(Wave, speed, 1000000), steps ? steps * 200 : 100) << "speed " << speed;
    }
    EXPECT_EQ(tickPeriodFor(HalfScreen, 1, 1000000), 180000u);
    EXPECT_EQ(tickPeriodFor(Wave, 61, 1000000), 100u);
}

// Every period of both computed modes against a small limit: the smallest k >= 2 with p / k <= max,
// checked against a plain search.
TEST(TickPeriod, DividedAgainstTheLargestTimerPeriod) {
    for (uint32_t maximum : {1u, 7u, 100u, 999u, 3000u, 65535u}) {
        for (uint32_t mode : {uint32_t(HalfScreen), uint32_t(Wave)}) {
            for (uint32_t speed = 1; speed <= 61; ++speed) {
                uint32_t raw = tickPeriodFor(mode, speed, 0);
                uint32_t expected = raw;
                if (raw >= maximum) {
                    uint32_t k = 2;
                    while (raw / k > maximum) ++k;
                    expected = raw / k;
                }
                uint32_t period = tickPeriodFor(mode, speed, maximum);
                EXPECT_EQ(period, expected) << "mode " << mode << " speed " << speed << " max " << maximum;
                EXPECT_LE(period, maximum);
                EXPECT_GT(period, 0u);
            }
        }
    }
    // Worked rows: 180000 against 1000 divides by 180; a period equal to the limit is still halved.
    EXPECT_EQ(tickPeriodFor(HalfScreen, 1, 1000), 1000u);
    EXPECT_EQ(tickPeriodFor(HalfScreen, 1, 65535), 60000u);  // k = 3
    EXPECT_EQ(tickPeriodFor(Wave, 60, 200), 100u);
    EXPECT_EQ(tickPeriodFor(Wave, 60, 201), 200u);
    EXPECT_EQ(tickPeriodFor(Wave, 56, 999), 500u);  // 1000 / 2
}

TEST(TickPeriod, SpeedOutOfRangeAndUnknownModes) {
    EXPECT_EQ(tickPeriodFor(Smooth, 0, 1000000), 1000u);
    EXPECT_EQ(tickPeriodFor(Smooth, 21, 1000000), 10u);
    EXPECT_EQ(tickPeriodFor(Smooth, 0xFFFFFFFFu, 1000000), 10u);
    EXPECT_EQ(tickPeriodFor(HalfScreen, 0, 1000000), 180000u);
    EXPECT_EQ(tickPeriodFor(HalfScreen, 62, 1000000), 3000u);
    EXPECT_EQ(tickPeriodFor(Wave, 1000, 1000000), 100u);
    // A mode above 2 is the Wave mode.
    EXPECT_EQ(tickPeriodFor(3, 30, 1000000), tickPeriodFor(Wave, 30, 1000000));
    EXPECT_EQ(tickPeriodFor(0xFFFFFFFFu, 61, 1000000), 100u);
    EXPECT_EQ(effectiveScrollMode(7), Wave);
    EXPECT_EQ(speedMaximum(Smooth), 20u);
    EXPECT_EQ(speedMaximum(HalfScreen), 61u);
    EXPECT_EQ(speedMaximum(9), 61u);
    EXPECT_EQ(clampSpeed(0, Smooth), 1u);
    EXPECT_EQ(clampSpeed(40, Smooth), 20u);
    EXPECT_EQ(clampSpeed(40, Wave), 40u);
}

TEST(AutoscrollStep, OnePixelPerTickThenTheNextLineAtTheMargin) {
    uint32_t firstLine = 0;
    int32_t firstLineY = 5;
    std::vector<int32_t> ys;
    for (int i = 0; i < 21; ++i) {
        ys.push_back(firstLineY);
        autoscrollStep(firstLine, firstLineY, 20, 5, 3);
        if (i < 19) {
            EXPECT_EQ(firstLine, 0u) << "tick " << i;
        }
    }
    std::vector<int32_t> expected;
    for (int32_t y = 5; y >= -14; --y) expected.push_back(y);
    expected.push_back(5);
    EXPECT_EQ(ys, expected);
    EXPECT_EQ(firstLine, 1u);
    EXPECT_EQ(firstLineY, 4);
}

TEST(AutoscrollStep, AfterTheLastLineTheFirstFollows) {
    uint32_t firstLine = 2;
    int32_t firstLineY = -14;
    autoscrollStep(firstLine, firstLineY, 20, 5, 3);
    EXPECT_EQ(firstLine, 0u);
    EXPECT_EQ(firstLineY, 5);
    // A first line beyond the end (the bottom row kept free) also comes back to 0.
    firstLine = 7;
    firstLineY = -14;
    autoscrollStep(firstLine, firstLineY, 20, 5, 3);
    EXPECT_EQ(firstLine, 0u);
    // Negative margins and a line height of one pixel step line by line.
    firstLine = 0;
    firstLineY = -3;
    autoscrollStep(firstLine, firstLineY, 1, -3, 10);
    EXPECT_EQ(firstLine, 1u);
    EXPECT_EQ(firstLineY, -3);
}

TEST(TickPixels, DpiOver96OnAverageInWholePixelsSpreadEvenly) {
    struct Case {
        uint32_t dpi;
        std::vector<uint32_t> firstSteps;
    };
    const Case cases[] = {
        {96, {1, 1, 1, 1}},
        {120, {1, 1, 1, 2, 1, 1, 1, 2}},
        {144, {1, 2, 1, 2}},
        {168, {1, 2, 2, 2, 1, 2, 2, 2}},
        {192, {2, 2, 2, 2}},
        {288, {3, 3}},
        {72, {0, 1, 1, 1, 0, 1, 1, 1}},
        {0, {1, 1}},  // no resolution known: as at 96
    };
    for (const Case& c : cases) {
        uint32_t phase = 0;
        std::vector<uint32_t> steps;
        for (size_t i = 0; i < c.firstSteps.size(); ++i) steps.push_back(tickPixels(phase, c.dpi));
        EXPECT_EQ(steps, c.firstSteps) << c.dpi;
        // Over 96 ticks from any start the text moves exactly dpi pixels.
        uint32_t moved = 0;
        for (int i = 0; i < 96; ++i) moved += tickPixels(phase, c.dpi);
        EXPECT_EQ(moved, c.dpi ? c.dpi : 96u) << c.dpi;
    }
}

TEST(TickPixels, ATickOfSeveralPixelsStepsAcrossTheLineAndTheWrap) {
    // Line height 3, margin 5, two lines: a 2-pixel tick from the line's last row goes on into the
    // next line, and from the last line's last row into the first.
    ViewState view;
    view.lineTable = createLineTable();
    ASSERT_NE(view.lineTable.words, nullptr);
    ASSERT_TRUE(appendLineStart(view.lineTable, 0));
    ASSERT_TRUE(appendLineStart(view.lineTable, 10));
    view.lineHeight = 3;
    view.marginTop = 5;
    view.dpi = 192;
    std::vector<std::pair<uint32_t, int32_t>> seen;
    for (int i = 0; i < 4; ++i) {
        autoscrollTick(view);
        seen.push_back({view.firstLine, view.firstLineY});
    }
    std::vector<std::pair<uint32_t, int32_t>> expected = {{0, 3}, {1, 4}, {0, 5}, {0, 3}};
    EXPECT_EQ(seen, expected);
    releaseLineTable(view.lineTable);
}

TEST(AutoscrollStep, OnTheViewUsesTheTableCount) {
    ViewState view;
    view.lineTable = createLineTable();
    ASSERT_NE(view.lineTable.words, nullptr);
    ASSERT_TRUE(appendLineStart(view.lineTable, 0));
    ASSERT_TRUE(appendLineStart(view.lineTable, 10));
    view.lineCount = 99;  // the tick trusts the table, not the field
    view.lineHeight = 2;
    view.marginTop = 5;
    view.firstLine = 1;
    view.firstLineY = 4;
    autoscrollStep(view);
    EXPECT_EQ(view.firstLine, 0u);
    EXPECT_EQ(view.firstLineY, 5);
    releaseLineTable(view.lineTable);
}

// The reading position follows the line the ticks bring to the top, wrap included; not while an open
// holds it, and not for a line the table does not hold.
TEST(AutoscrollStep, TheReadingPositionIsTheLineAtTheTop) {
    ViewState view;
    view.lineTable = createLineTable();
    for (uint32_t start : {0u, 10u, 25u}) ASSERT_TRUE(appendLineStart(view.lineTable, start));
    view.lineHeight = 3;
    view.marginTop = 5;
    view.firstLineY = 5;
    view.topLineOffset = 12;  // inside line 1, as a stored record may say
    view.firstLine = 1;
    const struct {
        bool held;
        uint32_t firstLine, topLineOffset;
    } steps[] = {
        {false, 1, 12}, {false, 1, 12}, {false, 2, 25},  // three ticks a line; the line change moves it
        {true, 2, 25},  {true, 2, 25},  {true, 0, 25},   // held: the wrap to the first line leaves it
        {false, 0, 25}, {false, 0, 25}, {false, 1, 10},
    };
    for (const auto& s : steps) {
        view.positionHeld = s.held;
        autoscrollStep(view);
        EXPECT_EQ(view.firstLine, s.firstLine);
        EXPECT_EQ(view.topLineOffset, s.topLineOffset) << "at line " << view.firstLine;
    }
    releaseLineTable(view.lineTable);
    // No table (a text being replaced): the step wraps to line 0, the position stays.
    view.firstLineY = view.marginTop + 1 - int32_t(view.lineHeight);
    autoscrollStep(view);
    EXPECT_EQ(view.firstLine, 0u);
    EXPECT_EQ(view.topLineOffset, 10u);
}

TEST(RateWindow, CountsTwoSecondsAndShowsHalfRoundedUp) {
    uint32_t count = 0, start = 1000, shown = 12345;
    for (uint32_t now = 1000; now < 3000; now += 10) EXPECT_FALSE(countRateTick(count, start, now, shown));
    EXPECT_EQ(count, 200u);
    EXPECT_EQ(shown, 12345u);
    EXPECT_TRUE(countRateTick(count, start, 3000, shown));
    EXPECT_EQ(shown, 100u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(start, 3000u);

    count = 3;
    EXPECT_TRUE(countRateTick(count, start, 5500, shown));
    EXPECT_EQ(shown, 2u);
    // The very first tick: the window started at 0, the clock is far beyond, 0 is shown.
    count = 0;
    start = 0;
    EXPECT_TRUE(countRateTick(count, start, 86400000, shown));
    EXPECT_EQ(shown, 0u);
    // A count at the top of the range does not overflow in the rounding.
    count = 0xFFFFFFFFu;
    EXPECT_TRUE(countRateTick(count, start, 86500000, shown));
    EXPECT_EQ(shown, 0x80000000u);
    // The system clock wraps after 49.7 days; the window still closes two seconds later.
    count = 0;
    start = 0xFFFFFF00u;
    EXPECT_FALSE(countRateTick(count, start, 100, shown));
    EXPECT_TRUE(countRateTick(count, start, 0xFFFFFF00u + 2000, shown));
}

struct SpeedStepCase {
    uint32_t position;
    int direction;
    uint32_t mode;
    bool stepped;
    uint32_t speed;
};

TEST(SpeedStep, FasterAndSlowerWithinTheRange) {
    const SpeedStepCase cases[] = {
        {5, +1, Smooth, true, 6},  {19, +1, Smooth, true, 20},      {20, +1, Smooth, false, 20},
        {20, +1, Wave, true, 21},  {61, +1, HalfScreen, false, 61}, {1, -1, Smooth, false, 1},
        {2, -1, Smooth, true, 1},  {61, -1, Wave, true, 60},        {30, +1, Smooth, false, 20},
        {0, -1, Smooth, false, 1}, {0, +1, Wave, true, 2},
    };
    for (const SpeedStepCase& c : cases) {
        uint32_t speed = 777;
        EXPECT_EQ(stepSpeed(c.position, c.direction, c.mode, speed), c.stepped)
            << c.position << " " << c.direction << " mode " << c.mode;
        EXPECT_EQ(speed, c.speed) << c.position << " " << c.direction << " mode " << c.mode;
    }
}

TEST(SpeedStep, ThumbTrackEndsOneStepBeyondTheDrag) {
    EXPECT_EQ(speedAfterThumbTrack(5, 9, Smooth), 10u);
    EXPECT_EQ(speedAfterThumbTrack(9, 5, Smooth), 4u);
    EXPECT_EQ(speedAfterThumbTrack(5, 20, Smooth), 20u);
    EXPECT_EQ(speedAfterThumbTrack(9, 1, Smooth), 1u);
    EXPECT_EQ(speedAfterThumbTrack(7, 7, Smooth), 7u);
    EXPECT_EQ(speedAfterThumbTrack(20, 40, HalfScreen), 41u);
    EXPECT_EQ(speedAfterThumbTrack(5, 61, Wave), 61u);
}

TEST(AutoscrollCommand, LowWindowWarnsWholeTextDoesNothing) {
    EXPECT_EQ(autoscrollCommandAction(40, 20, 1, 100), kAutoscrollWarnLowWindow);
    EXPECT_EQ(autoscrollCommandAction(41, 20, 1, 100), kAutoscrollWarnLowWindow);
    EXPECT_EQ(autoscrollCommandAction(42, 20, 1, 100), kAutoscrollToggle);
    EXPECT_EQ(autoscrollCommandAction(600, 20, 29, 29), kAutoscrollNothing);
    EXPECT_EQ(autoscrollCommandAction(600, 20, 29, 30), kAutoscrollToggle);
    // The warning comes first, even when the whole text is in view.
    EXPECT_EQ(autoscrollCommandAction(30, 20, 100, 3), kAutoscrollWarnLowWindow);
}

}  // namespace
