// The prompter: the mirrored picture is the unmirrored one flipped, full repaint or tick by tick and in
// full screen; the reading line moves with its keys and is kept; the remote keys step the speed and
// leave the position; the held rate runs the short tick; the countdown comes before the start.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "res/resource.h"
#include "support_win.h"
#include "base/app_state_win.h"
#include "view/autoscroll.h"
#include "view/autoscroll_win.h"
#include "view/font_layout_win.h"
#include "view/fullscreen_win.h"
#include "view/private_messages_win.h"
#include "view/view_records_win.h"

namespace {

// SendMessageA returns after the window procedure has handled the command, so a test can read
// viewState on the next line.
void command(WORD number) { SendMessageA(appState.mainWindow, WM_COMMAND, number, 0); }

// The picture turned round: left to right (flop), upside down (flip), or both.
ViewPicture turned(const ViewPicture& p, bool flop, bool flip) {
    // The copy brings the width and height along; the loop then reads from p and writes to out, so
    // a pixel already turned is not read again. With a width of 640 and flop, x 0 takes p's column
    // 639.
    ViewPicture out = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            out.pixels[size_t(y) * size_t(p.width) + size_t(x)] =
                p.pixel(flop ? p.width - 1 - x : x, flip ? p.height - 1 - y : y);
    return out;
}

// An empty string means equal pictures, so a failed EXPECT_EQ prints the first differing pixel,
// rows from the top. The sizes are compared first because the loops run over a's size and read b
// at the same places.
std::string difference(const ViewPicture& a, const ViewPicture& b) {
    if (a.width != b.width || a.height != b.height) return "sizes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(a.pixel(x, y)) + " against " + std::to_string(b.pixel(x, y));
    return "";
}

struct Prompter : MainWindowTest {
    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone; the macro stops this
        // one too, so nothing below runs without a window.
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        setViewClientSize(640, 420);
        viewState.logFont.height = -16;
        applyFont();
        installText(verseParagraphs(12));
        ASSERT_GT(viewState.lineCount, viewState.visibleLines + 5);
    }
    void TearDown() override {
        // One test sets this flag by hand and others may end early with scrolling on, so it is
        // cleared here; full screen is left before the base TearDown runs.
        viewState.autoscrollOn = false;
        if (viewState.fullScreen) toggleFullScreen();
        MainWindowTest::TearDown();
    }
    // The picture shown with the mirror set as given, against the unmirrored one turned the same way.
    void expectTurned(bool flop, bool flip, const char* where) {
        // The fields are written directly, with no command that would repaint, so the view is
        // invalidated before both captures. Both flags are cleared first because an earlier call
        // leaves its own set.
        viewState.prompter.mirrorHorizontal = viewState.prompter.mirrorVertical = 0;
        InvalidateRect(appState.viewWindow, nullptr, FALSE);
        ViewPicture plain = captureView();
        viewState.prompter.mirrorHorizontal = flop;
        viewState.prompter.mirrorVertical = flip;
        InvalidateRect(appState.viewWindow, nullptr, FALSE);
        ViewPicture mirrored = captureView();
        EXPECT_EQ(difference(mirrored, turned(plain, flop, flip)), "")
            << where << (flop ? " flopped" : "") << (flip ? " flipped" : "");
    }
};

TEST_F(Prompter, MirroredPictureIsTheFlippedOne) {
    // The value is in thousandths of the height. At 400 the band is off the middle, so an
    // upside-down picture must move it; at 500 a band left in place could go unnoticed.
    viewState.prompter.readingLine = 400;  // the band is part of the picture and turns with it
    expectTurned(true, false, "window");
    expectTurned(false, true, "window");
    expectTurned(true, true, "window");

    toggleFullScreen();
    ASSERT_TRUE(viewState.fullScreen);
    pumpMessages(50);
    expectTurned(true, false, "full screen");
    expectTurned(false, true, "full screen");
}

TEST_F(Prompter, TickPaintsOfAMirroredViewShowTheFlippedPicture) {
    viewState.autoscrollOn = true;  // the wrap to the first line, without the timer's ticks
    viewState.prompter.readingLine = 500;
    for (bool flip : {false, true}) {
        viewState.prompter.mirrorHorizontal = 1;
        viewState.prompter.mirrorVertical = flip;
        InvalidateRect(appState.viewWindow, nullptr, FALSE);
        // One full paint first, so that the ticks below start from a complete mirrored picture and
        // their partial paints are what is tested.
        captureView();
        // Steps across a line change, one or two to a paint, as the painter keeps up or falls behind.
        for (int i = 0; i < 3 * int(viewState.lineHeight); ++i) {
            ASSERT_TRUE(autoscrollTimerStep());
            // One pass in three takes a second step before the paint: 3 * lineHeight passes make 4
            // * lineHeight steps, a third of the paints covering two.
            if (i % 3 == 1) {
                ASSERT_TRUE(autoscrollTimerStep());
            }
            paintNow();
        }
        // No invalidation comes before this copy: it must hold what the tick paints left behind,
        // since a full repaint would cover a strip drawn in the wrong place. The plain picture
        // below is taken at the same scroll position, as no step runs in between.
        ViewPicture moved = copyViewPixels();
        viewState.prompter.mirrorHorizontal = viewState.prompter.mirrorVertical = 0;
        InvalidateRect(appState.viewWindow, nullptr, FALSE);
        ViewPicture plain = captureView();
        EXPECT_EQ(difference(moved, turned(plain, true, flip)), "") << (flip ? "both ways" : "left to right");
    }
}

TEST_F(Prompter, MirrorCommandsAreCheckedAndStored) {
    command(CMD_MIRROR);
    command(CMD_UPSIDE_DOWN);
    EXPECT_EQ(viewState.prompter.mirrorHorizontal, 1);
    EXPECT_EQ(viewState.prompter.mirrorVertical, 1);
    openMenuPopup(3);
    HMENU service = GetSubMenu(appState.mainMenu, 3);
    EXPECT_EQ(GetMenuState(service, CMD_MIRROR, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    command(CMD_UPSIDE_DOWN);
    EXPECT_EQ(viewState.prompter.mirrorVertical, 0);
    // The window is closed before the file is read, and then started from the same folder, so the
    // last expectation goes through the stored value. Upside down was switched twice and is stored
    // as 0.
    EXPECT_EQ(closeMainWindow(), 0);
    std::string ini = readFile(folder.path + "\\tevrano.ini");
    EXPECT_EQ(iniValue(ini, "P1", "MH"), "1");
    EXPECT_EQ(iniValue(ini, "P1", "MV"), "0");
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    EXPECT_EQ(viewState.prompter.mirrorHorizontal, 1);
}

TEST_F(Prompter, ReadingLineMovesWithItsKeysTintsAndIsKept) {
    uint32_t background = viewState.backColor;
    command(CMD_READING_LINE);
    EXPECT_EQ(viewState.prompter.readingLine, 333u);
    command(CMD_READING_LINE_LOWER);
    command(CMD_READING_LINE_LOWER);
    command(CMD_READING_LINE_HIGHER);
    // Two steps down and one up leave one step of 10: 333 + 10 = 343.
    EXPECT_EQ(viewState.prompter.readingLine, 343u);

    // The band's rows take the tint where no glyph stands (the left margin); the text shows through.
    ViewPicture picture = captureView();
    int middle = picture.height * 343 / 1000;
    uint32_t tint = tintedBackground(background, viewState.prompter.readingLineColour);
    // The tint has red in its low byte, as a COLORREF, while the captured pixels have blue there,
    // so the outer bytes change places: 0x112233 becomes 0x332211.
    uint32_t tintRgb = (tint & 0xFF) << 16 | (tint & 0xFF00) | (tint >> 16 & 0xFF);
    EXPECT_EQ(picture.pixel(1, middle), tintRgb);
    EXPECT_EQ(picture.pixel(1, middle - int(viewState.lineHeight) - 2), 0xFFFFFFu);
    int ink = 0;
    for (int x = 0; x < picture.width; ++x) ink += picture.pixel(x, middle) != tintRgb;
    EXPECT_GT(ink, 0) << "the text is drawn over the band";

    // A drag puts the band where the mouse leaves it.
    int y = middle;
    // The press lands on the band, at row 144 of 420. Letting go at row 210 gives 210 * 1000 / 420
    // = 500.
    SendMessageA(appState.viewWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, y));
    SendMessageA(appState.viewWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, picture.height / 2));
    SendMessageA(appState.viewWindow, WM_LBUTTONUP, 0, MAKELPARAM(100, picture.height / 2));
    EXPECT_EQ(viewState.prompter.readingLine, 500u);

    EXPECT_EQ(closeMainWindow(), 0);
    std::string ini = readFile(folder.path + "\\tevrano.ini");
    EXPECT_EQ(iniValue(ini, "P1", "RL"), "500");
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    EXPECT_EQ(viewState.prompter.readingLine, 500u);
    command(CMD_READING_LINE);
    EXPECT_EQ(viewState.prompter.readingLine, 0u);
}

TEST_F(Prompter, RemoteKeysStepTheSpeedAndLeaveThePosition) {
    SendMessageA(GetDlgItem(appState.panelWindow, IDC_PANEL_SPEED), TBM_SETPOS, TRUE, 10);
    viewState.speed = 10;
    Placed before = placement();
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(viewState.speed, 10u);
    EXPECT_NE(placement().firstLine, before.firstLine) << "without the option Page Down pages";

    command(CMD_REMOTE_KEYS);
    ASSERT_EQ(viewState.prompter.remoteKeys, 1);
    before = placement();
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_NEXT, 0);
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_NEXT, 0);
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_PRIOR, 0);
    // Page Down twice and Page Up once: 10 + 1 + 1 - 1 = 11.
    EXPECT_EQ(viewState.speed, 11u);
    EXPECT_EQ(placement().firstLine, before.firstLine);
    EXPECT_EQ(placement().firstLineY, before.firstLineY);

    SendMessageA(appState.mainWindow, WM_KEYDOWN, 'B', 0);
    EXPECT_TRUE(viewState.autoscrollOn);
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_OEM_PERIOD, 0);
    EXPECT_FALSE(viewState.autoscrollOn);
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_F5, 0);
    EXPECT_TRUE(viewState.autoscrollOn);
    EXPECT_EQ(viewState.firstLine, 0u);
    // The command number travels in the high word of lParam, where WM_APPCOMMAND carries it.
    SendMessageA(appState.mainWindow, WM_APPCOMMAND, WPARAM(appState.mainWindow),
                 MAKELPARAM(0, APPCOMMAND_MEDIA_PLAY_PAUSE));
    EXPECT_FALSE(viewState.autoscrollOn);
}

TEST_F(Prompter, HeldRateRunsTheShortTickAndStepsByFiveWords) {
    command(CMD_HOLD_WORDS_PER_MINUTE);
    EXPECT_EQ(viewState.prompter.wordsPerMinute, kHeldRateOffered);
    command(CMD_AUTOSCROLL);
    ASSERT_TRUE(viewState.autoscrollOn);
    EXPECT_EQ(viewState.tickPeriod, kHeldRateTickMs);
    command(CMD_FASTER);
    EXPECT_EQ(viewState.prompter.wordsPerMinute, kHeldRateOffered + 5);
    // Off again: the speed's own period comes back at once.
    command(CMD_HOLD_WORDS_PER_MINUTE);
    // 0 stands for no held rate, so the same command switches it off and the ordinary period is
    // computed again from the mode and speed.
    EXPECT_EQ(viewState.prompter.wordsPerMinute, 0u);
    EXPECT_EQ(viewState.tickPeriod,
              tickPeriodFor(viewState.scrollMode, viewState.speed, appState.maxTimerPeriod));
    command(CMD_AUTOSCROLL);
}

TEST_F(Prompter, CountdownComesBeforeTheStart) {
    viewState.prompter.countdown = 1;
    command(CMD_AUTOSCROLL);
    EXPECT_FALSE(viewState.autoscrollOn);
    EXPECT_EQ(viewState.prompterRun.countdownLeft, 1u);
    ViewPicture counting = captureView();
    int middle = 0;
    for (int x = 0; x < counting.width; ++x) middle += counting.pixel(x, counting.height / 2) != 0xFFFFFFu;
    EXPECT_GT(middle, 0) << "the figure in the middle of the view";
    // The start comes from messages, so they have to be pumped until the flag turns true, with a
    // limit on the wait. The flag is read with load() since it is atomic.
    EXPECT_TRUE(pumpUntil([] { return viewState.autoscrollOn.load(); }, 3000));
    EXPECT_EQ(viewState.prompterRun.countdownLeft, 0u);
    command(CMD_AUTOSCROLL);
    EXPECT_FALSE(viewState.autoscrollOn);
}

}  // namespace
