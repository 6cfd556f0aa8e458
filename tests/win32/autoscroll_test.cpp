// Autoscroll under Wine: the real multimedia timer moving the view, the speed keys at the ends of the
// range, the low-window warning, the panel's trackbar and button images, and closing, resizing and
// changing the font while the text runs at the fastest speed.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/autoscroll.h"
#include "view/autoscroll_win.h"
#include "view/private_messages_win.h"
#include "view/line_table.h"
#include "view/panel_win.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"
#include "view/busy_win.h"
#include "view/font_layout_win.h"

namespace {

const char kLowWindowWarning[] = "Автопрокрутка при высоте окна меньшем, чем 2 строки работает некорректно!";

// The key goes straight to the window procedure, and the pumping afterwards runs what it posted,
// so the caller can check the new state at once.
void key(WPARAM code) {
    SendMessageA(appState.mainWindow, WM_KEYDOWN, code, 0);
    pumpMessages();  // the autoscroll command posts the panel's 107
}

// Pumps until the text has moved on from where it was; whether it did within two seconds.
bool movesOnFrom(Placed at) {
    // Both parts of the placement are compared, because a step smaller than a line changes only
    // the pixel position and leaves the first line as it was.
    return pumpUntil(
        [&] {
            Placed now = placement();
            return now.firstLine != at.firstLine || now.firstLineY != at.firstLineY;
        },
        2000);
}

HWND panelItem(int id) { return GetDlgItem(appState.panelWindow, id); }
// Asks the control itself and not the stored speed, so the tests can tell when the two drift
// apart.
uint32_t trackbarPosition() { return uint32_t(SendMessageA(panelItem(IDC_PANEL_SPEED), TBM_GETPOS, 0, 0)); }

// The speed is stored first, then setSpeedTrackbar brings it into the range of the scroll mode.
// The stored value can therefore differ from the argument: 35 in smooth mode becomes 20.
void setSpeed(uint32_t speed) {
    viewState.speed = speed;
    setSpeedTrackbar();
}

using MainWindow = MainWindowTest;

TEST_F(MainWindow, InsertStartsTheTimerAndThePixelsMoveWhileTheTableStays) {
    setViewClientSize(600, 400);
    installText(numberedLines(200));
    // The address of the table is kept as well as its line count: if scrolling built the table
    // again, the address could change although the count did not.
    const uint32_t* table = viewState.lineTable.words;
    uint32_t lines = viewState.lineCount;
    ViewPicture before = captureView();

    key(VK_INSERT);
    ASSERT_TRUE(viewState.autoscrollOn);
    EXPECT_NE(viewHandles.autoscrollTimer, 0u);
    EXPECT_EQ(viewState.tickPeriod, 10u);
    ASSERT_TRUE(pumpUntil([] { return placement().firstLineY < viewState.marginTop - 3; }, 3000));
    Placed moving = placement();
    // The top line slides up by less than its own height before the next line takes its place.
    // With a margin of 5 and a line height of 16, its position stays above -11.
    EXPECT_GT(moving.firstLineY, viewState.marginTop - int32_t(viewState.lineHeight));
    ViewPicture during = captureView();
    EXPECT_NE(before.pixels, during.pixels);
    EXPECT_EQ(viewState.lineTable.words, table);
    EXPECT_EQ(viewState.lineCount, lines);

    // Keypad 0 stops it; the text stays where the last tick left it and the rate field is emptied.
    key(VK_NUMPAD0);
    EXPECT_FALSE(viewState.autoscrollOn);
    EXPECT_EQ(viewHandles.autoscrollTimer, 0u);
    Placed stopped = placement();
    // At a 10 ms period this is time for about fifteen ticks, so a timer still running would show
    // in the placement.
    pumpMessages(150);
    Placed later = placement();
    EXPECT_EQ(later.firstLine, stopped.firstLine);
    EXPECT_EQ(later.firstLineY, stopped.firstLineY);
    // The buffer starts with a letter, so the empty string below must come from the field and not
    // from the initial value.
    char rate[16] = "x";
    GetDlgItemTextA(appState.panelWindow, IDC_PANEL_RATE, rate, sizeof rate);
    EXPECT_STREQ(rate, "");
}

TEST_F(MainWindow, TicksRunOnPastTheLastLineToTheFirst) {
    setViewClientSize(600, 400);
    installText(numberedLines(60));
    // The timer's ticks write the placement too, so it is changed only while the busy claim is
    // held. Starting on the last line brings the wrap after one line's worth of pixels and not
    // after the whole text.
    claimBusy();
    viewState.firstLine = viewState.lineCount - 1;
    releaseBusy();
    key(VK_INSERT);
    ASSERT_TRUE(pumpUntil([] { return placement().firstLine == 0; }, 5000));
    EXPECT_TRUE(viewState.autoscrollOn);
    key(VK_INSERT);
}

TEST_F(MainWindow, TheTextStandsStillWhileTheWindowIsMinimised) {
    setViewClientSize(600, 400);
    installText(numberedLines(200));
    key(VK_INSERT);
    ASSERT_TRUE(viewState.autoscrollOn);
    ShowWindow(appState.mainWindow, SW_MINIMIZE);
    pumpMessages(50);
    ASSERT_TRUE(IsIconic(appState.mainWindow));
    // The placement is taken only once the window is minimised, because ticks before that moment
    // still move the text. The same value serves after the restore to show that the text moves on
    // again.
    Placed at = placement();
    pumpMessages(200);
    Placed later = placement();
    EXPECT_EQ(later.firstLine, at.firstLine);
    EXPECT_EQ(later.firstLineY, at.firstLineY);
    ShowWindow(appState.mainWindow, SW_RESTORE);
    EXPECT_TRUE(movesOnFrom(at));
    key(VK_INSERT);
}

TEST_F(MainWindow, RateFieldShowsTheTicksOfTheLastTwoSeconds) {
    setViewClientSize(600, 400);
    installText(numberedLines(500));
    key(VK_INSERT);
    char rate[16] = {};
    // The rate covers two seconds, so the field stays empty at first; the six-second limit leaves
    // time for more than one such span.
    ASSERT_TRUE(pumpUntil(
        [&] {
            GetDlgItemTextA(appState.panelWindow, IDC_PANEL_RATE, rate, sizeof rate);
            return rate[0] && atoi(rate) > 0;
        },
        6000));
    EXPECT_LE(atoi(rate), 101);  // ticks per second at a 10 ms period
    key(VK_INSERT);
}

TEST_F(MainWindow, SpeedKeysStepOnceAndStopAtTheEnds) {
    setViewClientSize(600, 400);
    installText(numberedLines(200));
    struct Case {
        uint32_t speed;
        WPARAM key;
        uint32_t expected;
    };
    // At 20 and at 1 the outward key changes nothing; from 10 each key moves by exactly one. The
    // stored speed and the trackbar must agree after every key.
    const Case cases[] = {{20, VK_RIGHT, 20}, {1, VK_LEFT, 1}, {10, VK_RIGHT, 11}, {10, VK_LEFT, 9}};
    for (const Case& c : cases) {
        setSpeed(c.speed);
        key(c.key);
        EXPECT_EQ(viewState.speed, c.expected) << c.speed << " key " << c.key;
        EXPECT_EQ(trackbarPosition(), c.expected) << c.speed << " key " << c.key;
    }

    // While it runs: Right at 20 keeps the timer; Left replaces it by one of the next period.
    setSpeed(20);
    key(VK_INSERT);
    ASSERT_TRUE(viewState.autoscrollOn);
    // The timer's identifier tells whether a key replaced it. Right at 20 changes no speed and
    // must keep it; Left goes to 19, whose period is 11 ms instead of 10, and that takes a new
    // timer.
    UINT timer = viewHandles.autoscrollTimer;
    key(VK_RIGHT);
    EXPECT_EQ(viewHandles.autoscrollTimer, timer);
    EXPECT_EQ(viewState.tickPeriod, 10u);
    key(VK_LEFT);
    EXPECT_NE(viewHandles.autoscrollTimer, timer);
    EXPECT_NE(viewHandles.autoscrollTimer, 0u);
    EXPECT_EQ(viewState.speed, 19u);
    EXPECT_EQ(viewState.tickPeriod, 11u);
    // The new timer drives the text.
    EXPECT_TRUE(movesOnFrom(placement()));
    key(VK_INSERT);
}

TEST_F(MainWindow, MenuCommandsStepTheSpeedAndTheFocusComesBack) {
    setSpeed(10);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FASTER, 0);
    EXPECT_EQ(viewState.speed, 11u);
    // The speed keys are handled by the main window, so the focus must be there again after each
    // command.
    EXPECT_EQ(GetFocus(), appState.mainWindow);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_SLOWER, 0);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_SLOWER, 0);
    EXPECT_EQ(viewState.speed, 9u);
    EXPECT_EQ(GetFocus(), appState.mainWindow);
}

TEST_F(MainWindow, TrackbarRangeFollowsTheModeAndAStoredSpeedIsBroughtIntoIt) {
    struct Case {
        uint32_t mode, speed, top, position;
    };
    // Smooth mode ends at 20 and the other modes tried here at 61, the value 7 among them. A speed
    // of 35 is cut to 20 in the first and kept in the second, 0 is raised to 1, and 70 is cut to
    // 61.
    const Case cases[] = {{Smooth, 35, 20, 20}, {HalfScreen, 35, 61, 35}, {Wave, 0, 61, 1}, {7, 70, 61, 61}};
    for (const Case& c : cases) {
        viewState.scrollMode = c.mode;
        setSpeed(c.speed);
        EXPECT_EQ(SendMessageA(panelItem(IDC_PANEL_SPEED), TBM_GETRANGEMAX, 0, 0), LRESULT(c.top)) << c.mode;
        EXPECT_EQ(SendMessageA(panelItem(IDC_PANEL_SPEED), TBM_GETRANGEMIN, 0, 0), 1) << c.mode;
        EXPECT_EQ(trackbarPosition(), c.position) << c.mode;
        EXPECT_EQ(viewState.speed, c.position) << c.mode;
    }
    // The last case left the range at 61. Setting the mode alone would not touch the trackbar, so
    // the speed is set again to give it the smooth range.
    viewState.scrollMode = Smooth;
    setSpeed(20);
}

TEST_F(MainWindow, ThumbTrackLeavesTheSpeedOneStepBeyondTheDrag) {
    struct Case {
        uint32_t speed, position, expected;
    };
    // The speed ends one step past the thumb in the direction of the drag: from 5 to 9 gives 10,
    // from 9 to 5 gives 4. At the ends it is held at 20 and 1, and a thumb that has not moved
    // changes nothing.
    const Case cases[] = {{5, 9, 10}, {9, 5, 4}, {5, 20, 20}, {5, 5, 5}, {2, 1, 1}};
    HWND trackbar = panelItem(IDC_PANEL_SPEED);
    for (const Case& c : cases) {
        setSpeed(c.speed);
        SendMessageA(appState.panelWindow, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, c.position),
                     LPARAM(trackbar));
        EXPECT_EQ(viewState.speed, c.expected) << c.speed << " to " << c.position;
        // The window's handler and the plain function must follow the same rule; comparing them
        // keeps one from being changed without the other.
        EXPECT_EQ(viewState.speed, speedAfterThumbTrack(c.speed, c.position, Smooth));
        EXPECT_EQ(trackbarPosition(), c.expected) << c.speed << " to " << c.position;
    }
    // Other notifications (a click into the channel) leave the speed alone.
    setSpeed(5);
    SendMessageA(appState.panelWindow, WM_HSCROLL, MAKEWPARAM(TB_PAGEUP, 0), LPARAM(trackbar));
    // This notification carries a position as well, 12, yet the speed stays 5: only thumb tracking
    // sets it.
    SendMessageA(appState.panelWindow, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 12), LPARAM(trackbar));
    EXPECT_EQ(viewState.speed, 5u);
}

TEST_F(MainWindow, InsertInAWindowLowerThanTwoLinesWarnsAndChangesNothing) {
    installText(numberedLines(200));
    // Half the client height equal to the line height: too low.
    setViewClientSize(600, int(viewState.lineHeight) * 2);
    {
        MessageWatcher watcher;
        key(VK_INSERT);
        ASSERT_TRUE(pumpUntil([&] { return !watcher.texts().empty(); }, 5000));
        EXPECT_EQ(watcher.texts()[0], kLowWindowWarning);
        pumpMessages(50);
    }
    EXPECT_FALSE(viewState.autoscrollOn);
    EXPECT_EQ(viewHandles.autoscrollTimer, 0u);

    // Running, then made low: the command does not stop it either.
    setViewClientSize(600, 400);
    key(VK_INSERT);
    ASSERT_TRUE(viewState.autoscrollOn);
    setViewClientSize(600, int(viewState.lineHeight) * 2);
    {
        MessageWatcher watcher;
        // This text is already scrolling, so the command would normally stop it. The height is
        // tested before that, so the warning comes and the scrolling goes on.
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_AUTOSCROLL, 0);
        ASSERT_TRUE(pumpUntil([&] { return !watcher.texts().empty(); }, 5000));
        pumpMessages(50);
    }
    EXPECT_TRUE(viewState.autoscrollOn);
    // The view must be high enough again before Insert can stop the scrolling.
    setViewClientSize(600, 400);
    key(VK_INSERT);
    EXPECT_FALSE(viewState.autoscrollOn);
}

TEST_F(MainWindow, InsertWithTheWholeTextInViewDoesNothing) {
    setViewClientSize(600, 400);
    installText("одна\r\nдве\r\nтри\r\n");
    MessageWatcher watcher;
    key(VK_INSERT);
    pumpMessages(100);
    EXPECT_FALSE(viewState.autoscrollOn);
    EXPECT_TRUE(watcher.texts().empty());
}

TEST_F(MainWindow, ATextThatFitsStopsAutoscrollAtTheFirstWrap) {
    setViewClientSize(600, 400);
    installText("одна\r\nдве\r\nтри\r\n");
    // The main window's command refuses a text that fits, so the panel's own command is sent to
    // get the scrolling started. It must then end by itself when the text runs round to its
    // beginning.
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);  // past the command's own test
    ASSERT_TRUE(viewState.autoscrollOn);
    EXPECT_TRUE(pumpUntil([] { return !viewState.autoscrollOn.load(); }, 3000));
}

// The picture the panel draws for a button, and the bitmap itself, on 50 x 24 white surfaces.
struct Surface {
    // The surface owns its DC and bitmap; the bits belong to the bitmap and are gone with it.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    Surface() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 50;
        // A negative height stores the rows from the top down, so the first 50 values are the top
        // row.
        info.bmiHeader.biHeight = -24;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 50, 24, WHITENESS);
        GdiFlush();
    }
    ~Surface() {
        // A bitmap still selected in a DC cannot be deleted, so the old one goes back first and
        // the DC is deleted last.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::vector<uint32_t> pixels() const {
        // GDI may hold drawing calls back in a batch. They must be carried out before the bits are
        // read directly from memory.
        GdiFlush();
        std::vector<uint32_t> out(bits, bits + 50 * 24);
        // The top byte of a 32-bit pixel is no part of its colour, and drawing calls may leave
        // different values there. It is cleared so that two pictures are compared by colour alone.
        for (uint32_t& px : out) px &= 0xFFFFFF;
        return out;
    }
};

// Sends the panel the message a button would cause, but with a memory DC to draw on. What the
// panel does not cover stays white, as it does in image(), so the two results can be compared
// pixel by pixel.
std::vector<uint32_t> drawnByPanel(UINT id, UINT state) {
    Surface surface;
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.CtlID = id;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = panelItem(int(id));
    item.hDC = surface.dc;
    item.rcItem = {0, 0, id == IDC_PANEL_AUTOSCROLL ? 50 : 24, 24};
    SendMessageA(appState.panelWindow, WM_DRAWITEM, id, LPARAM(&item));
    return surface.pixels();
}

std::vector<uint32_t> image(int number) {
    Surface surface;
    // The bitmap is loaded with its greys mapped to the system's 3D colours, as the picture must
    // be to match the one the panel draws.
    auto bitmap = static_cast<HBITMAP>(
        LoadImageA(appState.instance, MAKEINTRESOURCEA(number), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    HDC memory = CreateCompatibleDC(surface.dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    BitBlt(surface.dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return surface.pixels();
}

TEST_F(MainWindow, PanelButtonImagesFollowTheStateAndThePress) {
    setViewClientSize(600, 400);
    installText(numberedLines(200));
    // If the two pictures were the same, the checks below could not tell on from off.
    ASSERT_NE(image(IDB_AUTOSCROLL_OFF), image(IDB_AUTOSCROLL_ON));
    EXPECT_EQ(drawnByPanel(IDC_PANEL_AUTOSCROLL, 0), image(IDB_AUTOSCROLL_OFF));
    key(VK_INSERT);
    ASSERT_TRUE(viewState.autoscrollOn);
    EXPECT_EQ(drawnByPanel(IDC_PANEL_AUTOSCROLL, 0), image(IDB_AUTOSCROLL_ON));
    // This button shows whether the text is scrolling; a press alone does not change its picture.
    EXPECT_EQ(drawnByPanel(IDC_PANEL_AUTOSCROLL, ODS_SELECTED), image(IDB_AUTOSCROLL_ON));
    key(VK_INSERT);
    EXPECT_EQ(drawnByPanel(IDC_PANEL_AUTOSCROLL, 0), image(IDB_AUTOSCROLL_OFF));

    for (UINT id = IDC_PANEL_OPEN; id <= IDC_PANEL_PROPERTIES; ++id) {
        // Each button has two bitmaps in a row, normal and then pressed. The second button
        // therefore uses the first number plus 2 and plus 3.
        int normal = IDB_BUTTON_FIRST + 2 * int(id - IDC_PANEL_OPEN);
        EXPECT_EQ(drawnByPanel(id, 0), image(normal)) << id;
        EXPECT_EQ(drawnByPanel(id, ODS_SELECTED), image(normal + 1)) << id;
    }
    // The rate field is owner-drawn but never drawn.
    Surface blank;
    EXPECT_EQ(drawnByPanel(IDC_PANEL_RATE, 0), blank.pixels());
}

TEST_F(MainWindow, PanelControlsSitAtTheirPixelRectangles) {
    struct Case {
        int id, left, top, width, height;
    };
    const Case cases[] = {{IDC_PANEL_OPEN, 5, 1, 24, 24},
                          {IDC_PANEL_PROPERTIES, 360, 1, 24, 24},
                          {IDC_PANEL_AUTOSCROLL, 305, 1, 50, 24},
                          {IDC_PANEL_SPEED, 120, 0, 125, 20},
                          {IDC_PANEL_RATE, 275, 5, 30, 24}};
    auto rectOf = [](int id) {
        RECT r;
        GetWindowRect(panelItem(id), &r);
        // Two points are converted at once, the two corners of the rectangle, from screen
        // coordinates to those of the panel's client area.
        MapWindowPoints(nullptr, appState.panelWindow, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    for (const Case& c : cases) {
        RECT r = rectOf(c.id);
        EXPECT_EQ(r.left, c.left) << c.id;
        EXPECT_EQ(r.top, c.top) << c.id;
        EXPECT_EQ(r.right - r.left, c.width) << c.id;
        EXPECT_EQ(r.bottom - r.top, c.height) << c.id;
    }
    // The position field: 30 pixels from the panel's right edge, never left of 400.
    for (int width : {1000, 420}) {
        // Only the message is sent; the panel keeps its real size, and its handler places the
        // field by the width given here. 1000 less 30 is 970, while 420 less 30 is 390 and is
        // raised to 400.
        SendMessageA(appState.panelWindow, WM_SIZE, 0, MAKELPARAM(width, 0));
        EXPECT_EQ(rectOf(IDC_PANEL_POSITION).left, width == 1000 ? 970 : 400) << width;
    }
}

TEST_F(MainWindow, PanelButtonsForwardTheirCommands) {
    // 104 and 105 step the speed; 107 toggles.
    setSpeed(10);
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_FASTER, 0);
    EXPECT_EQ(viewState.speed, 11u);
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_SLOWER, 0);
    EXPECT_EQ(viewState.speed, 10u);
    // The forwarding buttons post to the main window: the posted command is what arrives there.
    struct Case {
        int button;
        WPARAM command;
    };
    const Case cases[] = {{IDC_PANEL_OPEN, CMD_OPEN},
                          {IDC_PANEL_FONT, CMD_CHANGE_FONT},
                          {IDC_PANEL_BACKGROUND, CMD_CHANGE_BACKGROUND},
                          {IDC_PANEL_PROPERTIES, CMD_PROPERTIES}};
    for (const Case& c : cases) {
        SendMessageA(appState.panelWindow, WM_COMMAND, WPARAM(c.button), 0);
        MSG msg = {};
        // The message is taken out of the queue before anything dispatches it, so the command is
        // seen but not carried out and no dialog opens.
        ASSERT_TRUE(PeekMessageA(&msg, appState.mainWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << c.button;
        EXPECT_EQ(msg.wParam, c.command) << c.button;
    }
}

TEST_F(MainWindow, ResizingReloadingAndFontStepsWhileScrollingFinish) {
    setViewClientSize(700, 500);
    viewState.logFont.height =
        -16;  // a size of its own, so that the steps keep the text longer than the view
    applyFont();
    installText(numberedLines(400));
    key(VK_INSERT);
    ASSERT_TRUE(viewState.autoscrollOn);
    DWORD start = GetTickCount();
    for (int i = 0; i < 20; ++i) {
        // Widths repeat after five rounds and heights after four, so the twenty rounds give twenty
        // different sizes, from 500 x 300 up to 648 x 423. The font grows on even rounds and
        // shrinks on odd ones, so it does not drift.
        setViewClientSize(500 + 37 * (i % 5), 300 + 41 * (i % 4));
        SendMessageA(appState.mainWindow, WM_COMMAND, i % 2 ? CMD_DECREASE_FONT : CMD_INCREASE_FONT, 0);
        if (i % 5 == 0) installText(numberedLines(300 + i));
        pumpMessages(15);
    }
    EXPECT_LT(GetTickCount() - start, 15000u);
    EXPECT_TRUE(viewState.autoscrollOn);
    EXPECT_LE(viewState.firstLine, viewState.lineCount);
    EXPECT_TRUE(movesOnFrom(placement()));
}

// The reading position follows the ticks: a resize, a font step and the record at close all keep the
// line autoscroll brought to the top, not the one the document was opened at.
TEST(ReadingPosition, FollowsAutoscrollIntoResizeFontStepAndRecord) {
    TempFolder folder;
    writeFile(folder.file("book.txt"), numberedLines(400));
    ASSERT_NE(startMainWindow(folder.path, "book.txt"), nullptr);
    setViewClientSize(500, 300);
    ASSERT_EQ(viewState.topLineOffset, 0u);
    key(VK_INSERT);
    ASSERT_TRUE(viewState.autoscrollOn);
    ASSERT_TRUE(pumpUntil([] { return placement().firstLine >= 5; }, 20000));
    // The panel's command is sent, not posted, so the scrolling has stopped when the call returns.
    // After that the placement can be read without a claim.
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
    ASSERT_FALSE(viewState.autoscrollOn);
    const uint32_t line = viewState.firstLine;
    EXPECT_EQ(viewState.topLineOffset, lineStart(viewState.lineTable, line));
    setViewClientSize(480, 320);
    EXPECT_EQ(viewState.firstLine, line) << "the resize keeps the line on screen";
    // The scrolling may have stopped in the middle of a line. Laying the text out again puts that
    // line back at the top margin.
    EXPECT_EQ(viewState.firstLineY, viewState.marginTop);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_INCREASE_FONT, 0);
    EXPECT_EQ(viewState.firstLine, line) << "so does a font step";
    // The font step may have moved the start of the line, so its offset is taken from the new
    // table before the close removes the text.
    const uint32_t position = lineStart(viewState.lineTable, line);
    EXPECT_EQ(closeMainWindow(), 0);
    // The record is written at close, so the settings file is read only after that.
    EXPECT_EQ(iniValue(readFile(folder.file("tevrano.ini")), "F1-1", "P"), std::to_string(position));
}

TEST_F(MainWindow, TheCursorIsHiddenTenSecondsAfterTheLastMouseMove) {
    SendMessageA(appState.viewWindow, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_NE(viewHandles.idleTimer, 0u);
    DWORD start = GetTickCount(), arrived = 0;
    while (!arrived && GetTickCount() - start < 13000) {
        MSG msg;
        // The queue is emptied here and not by pumpMessages, because the test must notice when the
        // hide message arrives and still pass it on: its handler is what removes the cursor.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == appState.mainWindow && msg.message == kHideCursorMessage)
                arrived = GetTickCount();
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    ASSERT_NE(arrived, 0u);
    // A second is allowed below the ten, and the loop gives up at thirteen.
    EXPECT_GE(arrived - start, 9000u);
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(MainWindow, EachMouseMoveStartsTheTenSecondsAgain) {
    SendMessageA(appState.viewWindow, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    UINT first = viewHandles.idleTimer;
    // A button press counts as use of the mouse too: the timer already running is replaced by a
    // new one with its full time ahead.
    SendMessageA(appState.viewWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_NE(viewHandles.idleTimer, first);
    EXPECT_NE(viewHandles.idleTimer, 0u);
}

// Closing at the fastest speed, again and again: the destroy handler stops the timer and waits out a
// tick that may still be inside its routine, and no tick touches the view after the text is gone.
TEST(Closing, WhileScrollingAtSpeedTwentyTwentyTimes) {
    for (int round = 0; round < 20; ++round) {
        TempFolder folder;
        ASSERT_NE(startMainWindow(folder.path), nullptr);
        setViewClientSize(800, 600);
        installText(numberedLines(500));
        setSpeed(20);
        key(VK_INSERT);
        ASSERT_TRUE(viewState.autoscrollOn) << round;
        // The wait grows from 30 to 163 ms over the rounds, so the close falls at different
        // moments of a tick.
        pumpMessages(30 + DWORD(round) * 7);
        DWORD start = GetTickCount();
        ASSERT_EQ(closeMainWindow(), 0) << round;
        EXPECT_LT(GetTickCount() - start, 5000u) << round;
        EXPECT_EQ(viewHandles.autoscrollTimer, 0u);
        // The placement outlives the window, so it can still be read after the close. In the 40 ms
        // that follow, a timer still alive would tick about four times and change it.
        int32_t y = viewState.firstLineY;
        uint32_t line = viewState.firstLine;
        Sleep(40);
        EXPECT_EQ(viewState.firstLineY, y) << round;
        EXPECT_EQ(viewState.firstLine, line) << round;
    }
}

// Waits, without serving any message, until a tick is blocked setting the rate text (a message sent
// from the timer thread waits in this thread's queue); false if none came.
bool waitForABlockedTick() {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 5000) {
        // The high word tells which kinds of message wait now; the low word tells only what is new
        // since the last call. Neither this call nor Sleep serves a sent message, so the tick
        // stays blocked when the function returns.
        if (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) return true;
        Sleep(2);
    }
    return false;
}

// The hard case: the tick waits for this thread while this thread stops the timer or closes.
TEST(Closing, StoppingAndClosingWhileATickWaitsForTheRateText) {
    // The first round stops the scrolling and then closes; the second closes straight away with
    // the tick still waiting.
    for (int round = 0; round < 2; ++round) {
        TempFolder folder;
        ASSERT_NE(startMainWindow(folder.path), nullptr);
        setViewClientSize(800, 600);
        installText(numberedLines(500));
        setSpeed(20);
        key(VK_INSERT);
        ASSERT_TRUE(viewState.autoscrollOn);
        ASSERT_TRUE(waitForABlockedTick());
        DWORD start = GetTickCount();
        if (round == 0) {
            // The tick can finish only when this thread takes its message, while the stop waits
            // for the tick to end. The stop must therefore let sent messages through as it waits,
            // or both threads would stand still.
            SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
            EXPECT_FALSE(viewState.autoscrollOn);
            EXPECT_LT(GetTickCount() - start, 3000u);
            pumpMessages(20);
            // The blocked tick's text came before the stop's empty one.
            char rate[16] = "x";
            GetDlgItemTextA(appState.panelWindow, IDC_PANEL_RATE, rate, sizeof rate);
            EXPECT_STREQ(rate, "");
        }
        EXPECT_EQ(closeMainWindow(), 0) << round;
        EXPECT_LT(GetTickCount() - start, 5000u) << round;
    }
}

TEST(Closing, TheProgramItselfWhileScrollingEndsWithExitCodeZero) {
    for (int round = 0; round < 4; ++round) {
        TempFolder folder;
        std::string document = folder.file("vimtutor.txt");
        ASSERT_TRUE(
            CopyFileA(corpusPath("txt/vimtutor.ru.cp1251.crlf.txt").c_str(), document.c_str(), FALSE));
        Program program;
        // The path is quoted because the folder's name may contain spaces.
        ASSERT_TRUE(program.start(folder.path, "\"" + document + "\""));
        HWND window = program.findMainWindow();
        ASSERT_NE(window, nullptr) << round;
        // The panel is a dialog inside the main window, so it is found among the children by the
        // class name of dialogs.
        HWND panel = FindWindowExA(window, nullptr, "#32770", nullptr);
        ASSERT_NE(panel, nullptr);
        PostMessageA(window, WM_KEYDOWN, VK_INSERT, 0);
        if (round == 0) {
            // The rate field fills after the first two-second window: the timer runs in that process.
            DWORD start = GetTickCount();
            WCHAR rate[16] = {};
            while (GetTickCount() - start < 8000) {
                // Reads the text that the system keeps for the window without sending a message,
                // so it works on another process's control and does not disturb its thread.
                InternalGetWindowText(GetDlgItem(panel, IDC_PANEL_RATE), rate, 16);
                if (rate[0] && rate[0] != L'0') break;
                Sleep(50);
            }
            EXPECT_TRUE(rate[0] >= L'1' && rate[0] <= L'9') << "rate field stayed empty";
        } else {
            // The later rounds close after 250, 350 and 450 ms, well before the first rate is
            // shown.
            Sleep(150 + 100 * DWORD(round));
        }
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.wait(10000), 0u) << round;
    }
}

}  // namespace
