// Manual scrolling under Wine: the key table, the wheel, the scroll bar's requests, the position
// field, moves while autoscroll runs, and the Wave mode's in-place line steps with their marker.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/autoscroll_win.h"
#include "view/line_table.h"
#include "view/panel_win.h"
#include "view/scrolling_win.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"
#include "view/busy_win.h"
#include "view/font_layout_win.h"

namespace {

void place(uint32_t firstLine, int32_t firstLineY) {
    claimBusy();
    viewState.firstLine = firstLine;
    viewState.firstLineY = firstLineY;
    releaseBusy();
}

LRESULT key(WPARAM code) { return SendMessageA(appState.mainWindow, WM_KEYDOWN, code, 0); }

std::string positionText() {
    char text[16] = {};
    GetDlgItemTextA(appState.panelWindow, IDC_PANEL_POSITION, text, sizeof text);
    return text;
}

// A view of exactly ten whole rows showing a text of lineCount one-line paragraphs.
struct TenRows : MainWindowTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        viewState.logFont.height = -16;
        applyFont();
        int h = int(viewState.lineHeight);
        setViewClientSize(600, viewState.marginTop + viewState.marginBottom + 10 * h + h / 2);
        installText(numberedLines(100));
        ASSERT_EQ(viewState.visibleLines, 10u);
        ASSERT_EQ(viewState.lineCount, 100u);
    }
};

TEST_F(TenRows, KeysMoveByTheirLinesAndEndThePixelOffset) {
    struct Case {
        uint32_t from;
        WPARAM key;
        uint32_t to;
        bool refreshed;  // the scroll bar follows
    };
    const Case cases[] = {
        {0, VK_NEXT, 9, true},  {88, VK_NEXT, 91, true},  {91, VK_NEXT, 91, false}, {0, VK_SPACE, 9, true},
        {5, VK_PRIOR, 0, true}, {20, VK_PRIOR, 11, true}, {0, VK_PRIOR, 0, false},  {0, VK_END, 91, true},
        {50, VK_HOME, 0, true}, {50, VK_DOWN, 51, true},  {91, VK_DOWN, 91, false}, {50, VK_UP, 49, true},
        {0, VK_UP, 0, false},
    };
    const int32_t top = viewState.marginTop;
    for (const Case& c : cases) {
        place(c.from, top - 3);  // as a tick leaves it
        SetScrollPos(appState.scrollBar, SB_CTL, 77, FALSE);
        EXPECT_EQ(key(c.key), 0);
        Placed p = placement();
        EXPECT_EQ(p.firstLine, c.to) << "from " << c.from << " key " << c.key;
        EXPECT_EQ(p.firstLineY, top) << "from " << c.from << " key " << c.key;
        EXPECT_EQ(GetScrollPos(appState.scrollBar, SB_CTL), c.refreshed ? int(c.to) : 77)
            << "from " << c.from << " key " << c.key;
    }
    // Any other key does nothing at all.
    for (WPARAM other : {WPARAM('A'), WPARAM(VK_F5), WPARAM(VK_TAB)}) {
        place(50, top - 3);
        EXPECT_EQ(key(other), 0);
        Placed p = placement();
        EXPECT_EQ(p.firstLine, 50u);
        EXPECT_EQ(p.firstLineY, top - 3);
    }
}

// Whatever moves the view by hand makes its top line the reading position, so that a re-layout (a
// new size, a font change) and the document's record keep the line the reader reached.
TEST_F(TenRows, EveryMoveByHandIsTheReadingPosition) {
    RECT client;
    GetClientRect(appState.viewWindow, &client);
    auto wheel = [](short distance) {
        SendMessageA(appState.mainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(distance)), 0);
    };
    auto bar = [](WORD request) {
        SendMessageA(appState.mainWindow, WM_VSCROLL, MAKEWPARAM(request, 0), LPARAM(appState.scrollBar));
    };
    auto click = [&](int y) {
        options.clickScrolling = 1;
        SendMessageA(appState.viewWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, y));
        pumpMessages(20);  // the page keys are posted
        options.clickScrolling = 0;
    };
    struct Case {
        const char* name;
        std::function<void()> move;
        uint32_t to;
    };
    const Case cases[] = {
        {"page down", [] { key(VK_NEXT); }, 9},
        {"space", [] { key(VK_SPACE); }, 18},
        {"line down", [] { key(VK_DOWN); }, 19},
        {"wheel down", [&] { wheel(-120); }, 20},
        {"scroll bar page down", [&] { bar(SB_PAGEDOWN); }, 29},
        {"scroll bar line down", [&] { bar(SB_LINEDOWN); }, 30},
        {"click in the lower half", [&] { click(client.bottom - 5); }, 39},
        {"end", [] { key(VK_END); }, 91},
        {"page up", [] { key(VK_PRIOR); }, 82},
        {"line up", [] { key(VK_UP); }, 81},
        {"wheel up", [&] { wheel(120); }, 80},
        {"scroll bar line up", [&] { bar(SB_LINEUP); }, 79},
        {"scroll bar page up", [&] { bar(SB_PAGEUP); }, 70},
        {"click in the upper half", [&] { click(5); }, 61},
        {"home", [] { key(VK_HOME); }, 0},
    };
    int height = client.bottom;
    for (const Case& c : cases) {
        c.move();
        ASSERT_EQ(viewState.firstLine, c.to) << c.name;
        EXPECT_EQ(viewState.topLineOffset, lineStart(viewState.lineTable, c.to)) << c.name;
        // A new size and a font change lay the text out again from the reading position.
        height += height == client.bottom ? 7 : -7;
        setViewClientSize(600, height);
        EXPECT_EQ(viewState.firstLine, c.to) << c.name << ", after a resize";
        applyFont();
        EXPECT_EQ(viewState.firstLine, c.to) << c.name << ", after a font change";
    }
}

TEST_F(TenRows, ScrollBarAndPositionFieldFollowTheMoves) {
    key(VK_HOME);
    EXPECT_EQ(positionText(), "0%");
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(appState.scrollBar, SB_CTL, &info);
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 100);
    EXPECT_EQ(info.nPage, 10u);
    key(VK_END);
    EXPECT_EQ(positionText(), "100%");
    EXPECT_EQ(GetScrollPos(appState.scrollBar, SB_CTL), 91);
    key(VK_PRIOR);  // 82: lines 82 .. 91 are in view, not past the end
    EXPECT_EQ(viewState.firstLine, 82u);
    int percent = atoi(positionText().c_str());
    EXPECT_GT(percent, 70);
    EXPECT_LT(percent, 90);
    EXPECT_EQ(positionText(), std::to_string(percent) + "%");
}

TEST_F(TenRows, EachWheelMessageMovesOneLine) {
    struct Case {
        short distance;
        int delta;
    };
    const Case cases[] = {{120, -1}, {-120, +1}, {1, -1}, {-1, +1}, {0, +1}, {480, -1}, {-480, +1}};
    for (const Case& c : cases) {
        place(50, viewState.marginTop);
        EXPECT_EQ(SendMessageA(appState.mainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(c.distance)), 0), 0);
        EXPECT_EQ(viewState.firstLine, uint32_t(50 + c.delta)) << c.distance;
    }
}

TEST_F(TenRows, ScrollBarRequestsMoveTheView) {
    struct Case {
        WORD request;
        uint32_t to;
    };
    const Case cases[] = {{SB_LINEDOWN, 51},  {SB_LINEUP, 49}, {SB_PAGEDOWN, 59}, {SB_PAGEUP, 41},
                          {SB_ENDSCROLL, 50}, {SB_TOP, 50},    {SB_BOTTOM, 50},   {SB_THUMBPOSITION, 50}};
    for (const Case& c : cases) {
        place(50, viewState.marginTop);
        EXPECT_EQ(SendMessageA(appState.mainWindow, WM_VSCROLL, MAKEWPARAM(c.request, 3),
                               LPARAM(appState.scrollBar)),
                  0);
        EXPECT_EQ(viewState.firstLine, c.to) << c.request;
    }
}

TEST_F(TenRows, ClicksPageOnlyWhileClickScrollingIsOn) {
    RECT client;
    GetClientRect(appState.viewWindow, &client);
    const int upper = client.bottom / 2 - 1, lower = client.bottom / 2;
    struct Case {
        uint8_t option;
        int y;
        uint32_t to;
    };
    const Case cases[] = {{1, upper, 41}, {1, lower, 59}, {1, 0, 41},
                          {0, upper, 50}, {0, lower, 50}, {2, lower, 50}};
    for (const Case& c : cases) {
        options.clickScrolling = c.option;
        place(50, viewState.marginTop);
        UINT before = viewHandles.idleTimer;
        SendMessageA(appState.viewWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, c.y));
        pumpMessages(20);  // the page keys are posted
        EXPECT_EQ(viewState.firstLine, c.to) << int(c.option) << " y " << c.y;
        EXPECT_NE(viewHandles.idleTimer, before);  // every click restarts the idle timer
    }
    options.clickScrolling = 0;
}

TEST_F(TenRows, AMoveDuringAutoscrollPutsTheLineAtTheTopAndScrollingGoesOn) {
    installText(numberedLines(200));
    viewState.speed = 10;  // 25 ms a pixel: a line takes lineHeight ticks
    setSpeedTrackbar();
    key(VK_INSERT);
    pumpMessages();
    ASSERT_TRUE(viewState.autoscrollOn);
    const int32_t top = viewState.marginTop;
    ASSERT_TRUE(pumpUntil([&] { return placement().firstLineY <= top - 2; }, 3000));

    // Each move restarts the line at the margin, so no tick can take the line on before the next key.
    struct Case {
        WPARAM key;
        uint32_t to;
    };
    const Case cases[] = {{VK_HOME, 0}, {VK_DOWN, 1},  {VK_NEXT, 10},
                          {VK_UP, 9},   {VK_END, 191}, {VK_PRIOR, 182}};
    for (const Case& c : cases) {
        key(c.key);
        Placed p = placement();
        EXPECT_EQ(p.firstLine, c.to) << c.key;
        EXPECT_GE(p.firstLineY, top - 1) << c.key;  // at most one tick since the move
        EXPECT_LE(p.firstLineY, top) << c.key;
    }
    EXPECT_TRUE(viewState.autoscrollOn);
    EXPECT_TRUE(pumpUntil([&] { return placement().firstLineY <= top - 2; }, 3000));
    EXPECT_EQ(placement().firstLine, 182u);
    key(VK_INSERT);
    pumpMessages();
    EXPECT_FALSE(viewState.autoscrollOn);
}

TEST(ShortText, HomeAndEndOnATextThatFitsChangeNothing) {
    TempFolder folder;
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    setViewClientSize(600, 400);
    installText("одна\r\nдве\r\nтри\r\n");
    key(VK_END);
    EXPECT_EQ(viewState.firstLine, 0u);
    key(VK_HOME);
    EXPECT_EQ(viewState.firstLine, 0u);
    key(VK_NEXT);
    EXPECT_EQ(viewState.firstLine, 0u);
    EXPECT_EQ(positionText(), "100%");
    EXPECT_EQ(closeMainWindow(), 0);
}

// The marker line of the Wave mode: black from x = 3 to client width - 4 on the row given.
bool markerAt(int y) {
    RECT client;
    GetClientRect(appState.viewWindow, &client);
    for (int x = 3; x < client.right - 3; ++x)
        if ((GetPixel(appState.viewDC, x, y) & 0xFFFFFF) != 0) return false;
    return true;
}

struct WaveMode : TenRows {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TenRows::SetUp());
        viewState.scrollMode = Wave;
        viewState.speed = 1;  // a tick every few seconds at most: the steps below are all that moves
        setSpeedTrackbar();
        key(VK_INSERT);
        pumpMessages(50);
        ASSERT_TRUE(viewState.autoscrollOn);
        ASSERT_EQ(viewState.waveRow, 1u);
        ASSERT_EQ(viewState.waveNextLine, 10u);
    }
    void TearDown() override {
        if (viewState.autoscrollOn) SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
        viewState.scrollMode = Smooth;
        MainWindowTest::TearDown();
    }
};

TEST_F(WaveMode, LineDownRewritesOneRowAndMovesTheMarker) {
    const int h = int(viewState.lineHeight), top = viewState.marginTop;
    key(VK_DOWN);
    EXPECT_EQ(viewState.firstLine, 1u);
    EXPECT_EQ(viewState.waveRow, 2u);
    EXPECT_EQ(viewState.waveNextLine, 11u);
    EXPECT_EQ(viewState.topLineOffset, lineStart(viewState.lineTable, 10));
    EXPECT_TRUE(markerAt(top + h));
    // The line step does the same.
    waveLineStep();
    EXPECT_EQ(viewState.firstLine, 2u);
    EXPECT_EQ(viewState.topLineOffset, lineStart(viewState.lineTable, 11));
    EXPECT_TRUE(markerAt(top + 2 * h));
    EXPECT_FALSE(markerAt(top + h));  // the old marker is erased

    key(VK_UP);
    EXPECT_EQ(viewState.firstLine, 1u);
    EXPECT_EQ(viewState.waveRow, 2u);
    EXPECT_EQ(viewState.topLineOffset, lineStart(viewState.lineTable, 1));
    EXPECT_TRUE(markerAt(top + h));
    key(VK_UP);  // back at the start: the whole view is drawn again
    EXPECT_EQ(viewState.firstLine, 0u);
    EXPECT_EQ(viewState.waveRow, 1u);
    EXPECT_EQ(viewState.waveNextLine, 10u);
    EXPECT_FALSE(markerAt(top + h));
    EXPECT_TRUE(viewState.autoscrollOn);
}

TEST_F(WaveMode, LineDownWithTheEndInViewStopsAutoscroll) {
    place(90, viewState.marginTop);
    key(VK_DOWN);
    EXPECT_EQ(viewState.firstLine, 92u);
    EXPECT_FALSE(viewState.autoscrollOn);
    EXPECT_EQ(viewHandles.autoscrollTimer, 0u);
    EXPECT_EQ(GetScrollPos(appState.scrollBar, SB_CTL), 91);  // 92, held by the bar to range - page + 1
    EXPECT_EQ(positionText(), "100%");
    // Autoscroll off: the line steps are the ordinary ones again.
    key(VK_UP);
    EXPECT_EQ(viewState.firstLine, 91u);
    waveLineStep();
    EXPECT_EQ(viewState.firstLine, 91u);
}

}  // namespace
