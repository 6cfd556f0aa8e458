// Autoscroll paints that move the picture instead of drawing it again: after many ticks, across line
// steps and the wrap from the last line to the first, the view shows exactly what a full repaint
// shows, and anything else that makes the view invalid gets a full repaint.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/autoscroll.h"
#include "view/autoscroll_win.h"
#include "view/view_records_win.h"
#include "view/busy_win.h"
#include "view/painter_win.h"
#include "view/font_layout_win.h"

namespace {

constexpr COLORREF kMarker = RGB(255, 0, 0);

// The autoscroll tick's work on the view, the timer routine's own step: the text moved under busy,
// then the request for its picture.
void tick() { ASSERT_TRUE(autoscrollTimerStep()); }

// Ticks, each painted before the next.
void paintedTicks(int count = 1) {
    for (int i = 0; i < count; ++i) {
        tick();
        paintNow();
    }
}

// The first pixel where two pictures differ, as text, leaving out the pixels in `hidden`; empty when
// they are the same.
std::string difference(const ViewPicture& a, const ViewPicture& b, const RECT& hidden = RECT{}) {
    if (a.width != b.width || a.height != b.height) return "sizes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && !PtInRect(&hidden, POINT{x, y}))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(a.pixel(x, y)) + " against " + std::to_string(b.pixel(x, y));
    return "";
}

// The difference between what the view shows now and what a full repaint (captureView) then shows.
std::string differenceFromRepaint() {
    ViewPicture shown = copyViewPixels();
    ViewPicture repainted = captureView();
    return difference(shown, repainted);
}

struct IncrementalPaint : MainWindowTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        setViewClientSize(700, 430);
        viewState.logFont.height = -16;
        applyFont();
        installText(verseParagraphs(12));
        ASSERT_GT(viewState.lineCount, viewState.visibleLines + 5);
        viewState.autoscrollOn = true;  // the wrap to the first line, without the timer's ticks
        captureView();
    }
    void TearDown() override {
        viewState.autoscrollOn = false;
        MainWindowTest::TearDown();
    }
    // Ticks, painted after every one or every two, until `done` holds; false if it never does.
    template <typename Done> bool tickUntil(Done done, uint32_t most = 4000) {
        for (uint32_t i = 0; i < most; ++i) {
            tick();
            if (i % 3 == 1) tick();  // two steps in one paint, as when the painter falls behind
            paintNow();
            if (done()) return true;
        }
        return false;
    }
};

TEST_F(IncrementalPaint, ATickMovesThePixelsOnScreen) {
    int x = 200, y = viewState.marginTop + 150;
    SetPixel(appState.viewDC, x, y, kMarker);
    paintedTicks();
    ViewPicture moved = copyViewPixels();
    EXPECT_EQ(moved.pixel(x, y - 1), 0xFF0000u) << "the marker moved up with the text";
    ViewPicture repainted = captureView();
    EXPECT_EQ(difference(moved, repainted).find("pixel 200,"), 0u)
        << "only the marker differs from a repaint";
    moved.pixels[size_t(y - 1) * size_t(moved.width) + size_t(x)] = repainted.pixel(x, y - 1);
    EXPECT_EQ(difference(moved, repainted), "");
}

TEST_F(IncrementalPaint, ManyTicksAcrossLineStepsAndTheWrapShowAFullRepaint) {
    uint32_t startLine = viewState.firstLine;
    ASSERT_TRUE(tickUntil([&] { return viewState.firstLine != startLine; }));
    EXPECT_EQ(differenceFromRepaint(), "") << "after the first line step";

    // Just before and after the last line leaves the top: the first line follows the last one.
    uint32_t last = viewState.lineCount - 1;
    ASSERT_TRUE(tickUntil([&] { return viewState.firstLine == last; }));
    EXPECT_EQ(differenceFromRepaint(), "") << "with the last line at the top";
    ASSERT_TRUE(tickUntil([&] { return viewState.firstLine == 0; }));
    EXPECT_EQ(differenceFromRepaint(), "") << "after the wrap";

    // A long run of ticks, nothing repainted in between.
    ASSERT_TRUE(tickUntil([&] { return viewState.firstLine == viewState.visibleLines + 3; }));
    EXPECT_EQ(differenceFromRepaint(), "") << "after many ticks";
}

TEST_F(IncrementalPaint, AnythingElseInvalidGetsAFullRepaint) {
    int x = 300, y = viewState.marginTop + 100;
    // A part of the view uncovered (another window moved away) and a tick in one paint.
    SetPixel(appState.viewDC, x, y, kMarker);
    RECT uncovered = {x + 100, y - 2, x + 105, y + 3};
    InvalidateRect(appState.viewWindow, &uncovered, FALSE);
    paintedTicks();
    EXPECT_EQ(differenceFromRepaint(), "") << "an uncovered part with a tick";

    // A change of colour between two ticks.
    paintedTicks();
    viewState.backColor = RGB(250, 240, 200);
    tick();
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
    paintNow();
    EXPECT_EQ(differenceFromRepaint(), "") << "a new background colour";

    // Drawing outside the paint routine (the Wave mode's line steps) is not taken for the last paint.
    SetPixel(appState.viewDC, x, y, kMarker);
    drawLine(0, 0, viewState.marginTop, false);
    paintedTicks();
    EXPECT_EQ(differenceFromRepaint(), "") << "a line drawn by another step";
}

TEST_F(IncrementalPaint, RowsThatAnotherWindowKeepsFromTheMoveAreDrawn) {
    // A window over the middle of the view that its pixels are clipped by (as windows above it are
    // where the system clips by them): the rows just above it cannot be moved up from under it and
    // must be drawn, on every tick, while the window stays.
    RECT hidden = {150, 120, 450, 220};
    SetWindowLongA(appState.viewWindow, GWL_STYLE,
                   GetWindowLongA(appState.viewWindow, GWL_STYLE) | WS_CLIPCHILDREN);
    HWND cover = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, hidden.left, hidden.top,
                                 hidden.right - hidden.left, hidden.bottom - hidden.top, appState.viewWindow,
                                 nullptr, appState.instance, nullptr);
    ASSERT_NE(cover, nullptr);
    captureView();
    paintedTicks(30);
    ViewPicture shown = copyViewPixels();
    ViewPicture repainted = captureView();
    DestroyWindow(cover);
    EXPECT_EQ(difference(shown, repainted, hidden), "");
}

TEST_F(IncrementalPaint, ALineHalfBroughtIntoViewIsDrawnAnewAfterAChange) {
    // A line enters at the bottom a few rows, then the colours and the font change and the view is
    // repainted, then the same line goes on entering: its rows must show the new colours and font.
    uint32_t startLine = viewState.firstLine;
    ASSERT_TRUE(tickUntil([&] { return viewState.firstLine != startLine; }));
    paintedTicks(4);
    viewState.backColor = RGB(20, 30, 90);
    viewState.textColor = RGB(240, 240, 120);
    SetTextColor(appState.viewDC, viewState.textColor);
    captureView();
    paintedTicks(4);
    EXPECT_EQ(differenceFromRepaint(), "") << "new colours";

    viewState.logFont.height = -13;
    applyFont();
    captureView();
    paintedTicks(30);
    EXPECT_EQ(differenceFromRepaint(), "") << "a new font";
}

TEST_F(IncrementalPaint, TheRealTimerAtFullSpeedShowsAFullRepaint) {
    // Start close to the end, so that the wrap comes within the run.
    claimBusy();
    viewState.firstLine = viewState.lineCount - viewState.visibleLines / 2;
    viewState.firstLineY = viewState.marginTop;
    releaseBusy();
    captureView();
    viewState.autoscrollOn = false;
    viewState.speed = kSmoothSpeedMaximum;
    SendDlgItemMessageA(appState.panelWindow, IDC_PANEL_SPEED, TBM_SETPOS, TRUE, kSmoothSpeedMaximum);
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
    ASSERT_TRUE(viewState.autoscrollOn.load());
    uint32_t wrapsAt = viewState.lineCount - 1;
    bool wrapped = false;
    for (int i = 0; i < 1500 && !(wrapped && viewState.firstLine > 2); ++i) {
        pumpMessages(5);
        wrapped = wrapped || viewState.firstLine == wrapsAt;
    }
    killAutoscrollTimer();
    viewState.autoscrollOn = true;  // the picture goes on with the first line, as it did while running
    paintNow();
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(differenceFromRepaint(), "");
}

}  // namespace
