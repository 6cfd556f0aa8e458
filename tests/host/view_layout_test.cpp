/*
 * Checks the arithmetic that places text in the view: spreading a line's spare width over its
 * gaps, shrinking margins, finding lines by offset, and scaling for fonts and screen resolution.
 * Two smaller tests cover the banner text and the dark-colour decision. The functions are called
 * directly with plain numbers, and where character widths are needed they come from TestWidths, 10
 * pixels a unit unless a test sets others, so expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "view/justify.h"
#include "view/contrast.h"
#include "view/layout.h"
#include "view/line_breaker.h"
#include "view/line_table.h"

#include "widths_support.h"

namespace {

// The advances are those of the units that remain, one for each, so their number equals length.
struct JustifyCase {
    const char* name;
    const char* line;
    bool paragraphEnd;
    int32_t textWidth;
    uint32_t length;  // after trailing spaces are dropped
    std::vector<int32_t> advances;
};

TEST(JustifyLine, Cases) {
    // A run of spaces is one gap, and its first space takes the whole share. In "a b c" at 53 the
    // natural width is 50, and the 3 spare pixels go 2 and 1; at 1051 the spare 1001 splits into
    // 501 and 500, giving 511 and 510.
    const JustifyCase cases[] = {
        {"two spaces get all on the first", "a  b", false, 43, 4, {10, 13, 10, 10}},
        {"a b c: 2 then 1", "a b c", false, 53, 5, {10, 12, 10, 11, 10}},
        {"leading spaces never grow", "  a b", false, 60, 5, {10, 10, 10, 20, 10}},
        {"trailing spaces dropped before spreading", "a b   ", false, 40, 3, {10, 20, 10}},
        {"line of spaces keeps two", "     ", false, 100, 2, {10, 10}},
        {"single space becomes empty", " ", false, 100, 0, {}},
        {"a single word is not stretched", "word", false, 100, 4, {10, 10, 10, 10}},
        {"indented single word is not stretched", "  word", false, 100, 6, {10, 10, 10, 10, 10, 10}},
        {"paragraph end keeps natural widths", "a b c", true, 100, 5, {10, 10, 10, 10, 10}},
        {"no room left: unchanged", "a b", false, 30, 3, {10, 10, 10}},
        {"wider than the text: unchanged", "a b", false, 20, 3, {10, 10, 10}},
        {"many passes over few gaps", "a b c", false, 1051, 5, {10, 511, 10, 510, 10}},
    };
    TestWidths widths;
    for (const JustifyCase& c : cases) {
        std::u16string line = widened(c.line);
        // Passed by reference: justifyLine lowers it when it drops trailing spaces, and only that
        // many advances are compared.
        auto length = uint32_t(line.size());
        int32_t advances[16] = {};
        justifyLine(line.data(), length, c.paragraphEnd, widths.table(), c.textWidth, advances);
        // Must hold before the next check, which builds its vector from length entries.
        ASSERT_EQ(length, c.length) << c.name;
        EXPECT_EQ(std::vector<int32_t>(advances, advances + length), c.advances) << c.name;
    }
}

TEST(JustifyLine, JustifiedLinesEndAtTheTextWidth) {
    TestWidths widths;
    widths.set('i', 3);
    widths.set('m', 17);
    // Letters take 117 pixels and the five spaces 50, so the natural width is 167 and each width
    // below leaves something to spread. At 170 there are 3 pixels for 4 gaps, so not every gap can
    // grow.
    const std::u16string line = u"mim i mmm  iii m";
    for (int32_t width : {170, 171, 199, 250, 777}) {
        auto length = uint32_t(line.size());
        int32_t advances[32];
        justifyLine(line.data(), length, false, widths.table(), width, advances);
        int32_t sum = 0;
        for (uint32_t i = 0; i < length; ++i) sum += advances[i];
        EXPECT_EQ(sum, width);
    }
}

TEST(FitMargins, NarrowAndLowViews) {
    ViewState view;
    view.lineHeight = 20;
    // A view 40 wide is brought to a text width of 52 by negative margins: (40 - 52) / 2 = -6 on
    // each side.
    fitMargins(view, 40, 500);
    EXPECT_EQ(view.marginLeft, -6);
    EXPECT_EQ(view.marginRight, -6);
    EXPECT_EQ(40 - view.marginLeft - view.marginRight, 52);
    EXPECT_EQ(view.marginTop, 5);

    // 5 + 5 + 40 >= 44 - 1: d = (50 - 43) / 2 + 1 = 4.
    ViewState low;
    low.lineHeight = 20;
    // Set below the default top margin of 5 but above the 1 that comes out, so the first line has
    // to move up with the margin.
    low.firstLineY = 2;
    fitMargins(low, 500, 44);
    EXPECT_EQ(low.marginTop, 1);
    EXPECT_EQ(low.marginBottom, 1);
    EXPECT_EQ(low.firstLineY, 1);
    EXPECT_EQ(low.marginLeft, 5);

    // Much too low: both stop at 0.
    ViewState tiny;
    tiny.lineHeight = 20;
    // By the sum above, d = (50 - 9) / 2 + 1 = 21, far more than the 5 there is to take.
    fitMargins(tiny, 500, 10);
    EXPECT_EQ(tiny.marginTop, 0);
    EXPECT_EQ(tiny.marginBottom, 0);

    // Roomy: unchanged.
    ViewState roomy;
    roomy.lineHeight = 20;
    // Height 52 is the lowest that keeps the margins: 5 + 5 + 40 = 50 is still below 52 - 1.
    fitMargins(roomy, 61, 52);
    EXPECT_EQ(roomy.marginLeft, 5);
    EXPECT_EQ(roomy.marginTop, 5);
}

TEST(Layout, LineForOffsetAndLimit) {
    std::u16string text = u"aaaa\r\nbb\r\ncccccc\r\nd";
    TestWidths widths;
    // The width of 1000 is never reached, so lines end only at the line breaks and start at 0, 6,
    // 10 and 18.
    LineTable table = breakLines(text.data(), uint32_t(text.size()), widths.table(), 1000);
    ASSERT_EQ(lineCount(table), 4u);
    const uint32_t offsets[][2] = {{0, 0},  {3, 0},  {6, 1},  {7, 1},  {10, 2},
                                   {17, 2}, {18, 3}, {19, 3}, {500, 3}};
    for (const auto& o : offsets) EXPECT_EQ(lineForOffset(table, o[0]), o[1]) << o[0];
    releaseLineTable(table);

    // The limit is 100 - 10 + 1 = 91. With 9 lines in a window of 10 it is 0, and with 5 lines it
    // would be negative and is not applied.
    EXPECT_EQ(limitFirstLine(95, 100, 10), 91u);
    EXPECT_EQ(limitFirstLine(50, 100, 10), 50u);
    EXPECT_EQ(limitFirstLine(3, 5, 10), 3u) << "a short text in a tall window is not limited";
    EXPECT_EQ(limitFirstLine(3, 9, 10), 0u);
    // (215 - 5 - 5) / 20 = 10.25, and only whole lines count.
    EXPECT_EQ(visibleLinesFor(215, 5, 5, 20), 10u);
}

TEST(Layout, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        int32_t a, b, c, result;
    };
    // -18 * 72 / 96 = -13.5 goes to -14. Division by zero and results out of range give -1, which
    // is also a proper result, as for -1 * 1 / 2, so a caller cannot tell them apart. INT32_MIN
    // counts as out of range, -INT32_MAX does not.
    const Case cases[] = {
        {-18, 72, 96, -14}, {18, 72, 96, 14},      {-19, 72, 96, -14},    {14, 96, 72, 19},
        {1, 1, 2, 1},       {-1, 1, 2, -1},        {3, 1, -2, -2},        {0, 72, 96, 0},
        {5, 5, 0, -1},      {INT32_MAX, 2, 1, -1}, {INT32_MIN, 1, 1, -1}, {-INT32_MAX, 1, 1, -INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Layout, FontSteps) {
    // Heights are negative pixel counts, and 0 stands for the default font. A step is one whole
    // point: -16 at 96 dpi is 16 * 72 / 96 = 12 points.
    int32_t height = 0;
    ASSERT_TRUE(stepFontHeight(0, 96, +1, height));
    EXPECT_EQ(height, -1) << "default height: one point";
    ASSERT_TRUE(stepFontHeight(-16, 96, +1, height));
    EXPECT_EQ(height, -17);  // 12 pt -> 13 pt = 17.33 px
    ASSERT_TRUE(stepFontHeight(-16, 96, -1, height));
    EXPECT_EQ(height, -15);  // 11 pt = 14.67 px
    EXPECT_FALSE(stepFontHeight(-1, 96, -1, height)) << "one point does not get smaller";
    EXPECT_FALSE(stepFontHeight(0, 96, -1, height));
}

TEST(Layout, ScaleForDpi) {
    struct Case {
        int32_t pixels;
        uint32_t from, to;
        int32_t expected;
    };
    // 5 * 144 / 96 = 7.5 goes to 8, and -5 to -8. A resolution of 0 leaves the value alone, and
    // the two extremes, whose double does not fit, come back as they were.
    const Case cases[] = {
        {5, 96, 144, 8},
        {5, 96, 120, 6},
        {5, 96, 192, 10},
        {16, 96, 120, 20},  // halves away from 0
        {-5, 96, 144, -8},
        {8, 144, 96, 5},
        {7, 144, 96, 5},
        {-6, 96, 96, -6},
        {3, 0, 144, 3},
        {3, 144, 0, 3},
        {INT32_MAX, 96, 192, INT32_MAX},
        {INT32_MIN, 96, 192, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleForDpi(c.pixels, c.from, c.to), c.expected)
            << c.pixels << " " << c.from << " " << c.to;
    // Up and back down gives the size of before at every resolution above 96.
    for (uint32_t dpi : {120u, 144u, 168u, 192u, 288u})
        for (int32_t m = -40; m <= 400; ++m)
            EXPECT_EQ(scaleForDpi(scaleForDpi(m, 96, dpi), dpi, 96), m) << dpi;
}

TEST(Layout, BannerHasFourLines) {
    std::string banner(kBannerText, kBannerLength);
    // rfind with position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(banner.rfind("Tevrano 1.1 beta\r\nProgram for endless cyclic scrolling of text files\r\n", 0),
              0u);
    size_t lines = 0;
    for (size_t p = 0; (p = banner.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 4u);
    EXPECT_EQ(banner.substr(banner.size() - 2), "\r\n");
}

// Dark is a relative luminance below 0.3, the components made linear first: a middle grey is dark.
TEST(Contrast, DarkColours) {
    struct Case {
        uint32_t colour;  // 0x00BBGGRR
        bool dark;
    };
    // The greys 0x94 and 0x95 stand on either side of the limit, with luminances of about 0.296
    // and 0.3005. Full red (0.21) and full blue (0.07) are dark, full green (0.72) is not, which
    // also pins the byte order.
    const Case cases[] = {
        {0x000000, true}, {0xFFFFFF, false}, {0x808080, true}, {0x949494, true}, {0x959595, false},
        {0x0000FF, true}, {0x00FF00, false}, {0xFF0000, true}, {0x1E1414, true}, {0xC8F0FA, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isDarkColour(c.colour), c.dark) << std::hex << c.colour;
}

}  // namespace
