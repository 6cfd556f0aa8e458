#include <gtest/gtest.h>

#include "view/prompter.h"

namespace {

TEST(ReadingLine, StoredValuesStepsAndDrags) {
    EXPECT_EQ(usableReadingLine(0), 0u);
    EXPECT_EQ(usableReadingLine(333), 333u);
    EXPECT_EQ(usableReadingLine(1000), 999u);
    EXPECT_EQ(usableReadingLine(4000000000u), 999u);
    // A step from off starts from where the line is first shown; the ends hold.
    EXPECT_EQ(stepReadingLine(0, +1), 343u);
    EXPECT_EQ(stepReadingLine(333, -1), 323u);
    EXPECT_EQ(stepReadingLine(5, -1), 1u);
    EXPECT_EQ(stepReadingLine(995, +1), 999u);
    // A drag: the row in the view's height, never off, never outside.
    EXPECT_EQ(readingLineAt(300, 900), 333u);
    EXPECT_EQ(readingLineAt(-40, 900), 1u);
    EXPECT_EQ(readingLineAt(2000, 900), 999u);
    EXPECT_EQ(readingLineAt(10, 0), kReadingLineShown);
    EXPECT_EQ(usableCountdown(3), 3u);
    EXPECT_EQ(usableCountdown(11), 10u);
}

TEST(ReadingLine, BandIsOneLineAboutTheLineWithinTheView) {
    struct Case {
        uint32_t readingLine;
        int32_t height;
        uint32_t lineHeight;
        int32_t top, bottom, middle;
    };
    const Case cases[] = {
        {333, 900, 20, 289, 309, 299},  // a line high about a third of the way down
        {0, 900, 20, 300, 300, 300},    // off: no band, the rate counted a third down
        {1, 900, 20, 0, 20, 0},         // held inside the view at the top
        {999, 900, 21, 879, 900, 899},  // and at the bottom
        {500, 10, 20, 0, 10, 5},        // a line taller than the view: the whole view
        {500, 0, 20, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ReadingBand band = readingBand(c.readingLine, c.height, c.lineHeight);
        EXPECT_EQ(band.top, c.top) << c.readingLine << " in " << c.height;
        EXPECT_EQ(band.bottom, c.bottom) << c.readingLine << " in " << c.height;
        EXPECT_EQ(band.middle, c.middle) << c.readingLine << " in " << c.height;
    }
}

TEST(ReadingLine, TintKeepsTheTextReadable) {
    // A quarter of the band's colour over the background, channel by channel.
    EXPECT_EQ(tintedBackground(0xFFFFFF, 0x00C0FF), 0xBFEFFFu);
    EXPECT_EQ(tintedBackground(0x000000, 0xFFFFFF), 0x3F3F3Fu);
    EXPECT_EQ(tintedBackground(0x123456, 0x123456), 0x123456u);
}

TEST(RemoteKeys, PresenterKeysOnlyWithTheOption) {
    struct Case {
        uint32_t key;
        RemoteAction off, on;
    };
    const Case cases[] = {
        {0x22, RemoteAction::None, RemoteAction::Faster},          // Page Down
        {0x21, RemoteAction::None, RemoteAction::Slower},          // Page Up
        {'B', RemoteAction::None, RemoteAction::StartStop},        //
        {0xBE, RemoteAction::None, RemoteAction::StartStop},       // full stop
        {0x74, RemoteAction::None, RemoteAction::StartFromTop},    // F5
        {0xB3, RemoteAction::StartStop, RemoteAction::StartStop},  // media play/pause, always
        {0x1B, RemoteAction::None, RemoteAction::None},            // Escape keeps its meaning
        {'C', RemoteAction::None, RemoteAction::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(remoteKeyAction(c.key, false), c.off) << c.key;
        EXPECT_EQ(remoteKeyAction(c.key, true), c.on) << c.key;
    }
}

}  // namespace
