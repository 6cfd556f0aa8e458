// The second view: the same text at the same position as the main view, moved by the same tick, with
// its own font size and mirror; closing either view leaves the other running, and closing the last
// one ends the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "res/resource.h"
#include "support_win.h"
#include "base/app_state_win.h"
#include "view/autoscroll_win.h"
#include "view/font_layout_win.h"
#include "view/line_table.h"
#include "view/second_view_win.h"
#include "view/speed_indicator_win.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

std::string paragraphs(int count) {
    const char* words[] = {"Буря", "мглою", "небо",   "кроет,", "вихри",   "снежные", "крутя;",
                           "то,",  "как",   "зверь,", "она",    "завоет,", "то",      "заплачет"};
    std::string text;
    for (int p = 0; p < count; ++p) {
        for (int w = 0; w < 20 + p % 5 * 7; ++w) text += std::string(words[(p * 3 + w) % 14]) + " ";
        text += "дитя.\r\n";
    }
    return text;
}

void command(WORD number) { SendMessageA(appState.mainWindow, WM_COMMAND, number, 0); }

// A window's client pixels as they are on screen now, 0x00RRGGBB.
ViewPicture windowPixels(HWND window) {
    GdiFlush();
    RECT client = {};
    GetClientRect(window, &client);
    ViewPicture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof info.bmiHeader, picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(p, p + size_t(picture.width) * size_t(picture.height));
    for (uint32_t& px : picture.pixels) px &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return picture;
}

// Rows whose pixels differ between the two pictures.
int differingRows(const ViewPicture& a, const ViewPicture& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int rows = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++rows;
                break;
            }
    return rows;
}

// The main view's top line start and the rows of it gone.
SecondViewTop mainTop() {
    Placed at = placement();
    return SecondViewTop{lineStart(viewState.lineTable, at.firstLine),
                         lineEnd(viewState.lineTable, at.firstLine, documentText.textLength),
                         uint32_t(viewState.marginTop - at.firstLineY), viewState.lineHeight};
}

// Runs autoscroll at speed 20 for `ms`, then stops it and lets both views draw where it stopped.
void scrollFor(DWORD ms) {
    viewState.speed = 20;
    startAutoscroll();
    ASSERT_TRUE(viewState.autoscrollOn);
    pumpMessages(ms);
    stopAutoscroll();
    hideSpeedIndicator();
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
    UpdateWindow(appState.viewWindow);
    pumpMessages(50);
}

struct SecondViewFixture {
    void open() {
        setViewClientSize(560, 360);
        viewState.logFont.height = -16;
        applyFont();
        installText(paragraphs(40));
        ASSERT_GT(viewState.lineCount, viewState.visibleLines + 40);
        command(CMD_SECOND_VIEW);
        second = viewHandles.secondView;
        ASSERT_NE(second, nullptr);
        // Where the whole of both windows is on the screen.
        RECT main = {};
        GetWindowRect(appState.mainWindow, &main);
        SetWindowPos(appState.mainWindow, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(second, nullptr, main.right - main.left + 10, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        pumpMessages(100);
    }
    HWND second = nullptr;
};

struct SecondView : MainWindowTest, SecondViewFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(open());
    }
    void TearDown() override {
        if (viewState.autoscrollOn) stopAutoscroll();
        closeSecondView();
        MainWindowTest::TearDown();
    }
};

TEST_F(SecondView, ShowsTheMainViewsTopLineAfterFiveSecondsAtSpeed20) {
    RECT client = {};
    GetClientRect(second, &client);
    RECT view = {};
    GetClientRect(appState.viewWindow, &view);
    ASSERT_EQ(client.right, view.right);
    ASSERT_EQ(client.bottom, view.bottom);

    scrollFor(5000);
    SecondViewTop main = mainTop(), shown = secondViewTop();
    EXPECT_GT(main.lineStart, 0u) << "the text moved";
    EXPECT_EQ(shown.lineStart, main.lineStart);
    EXPECT_EQ(shown.rowsGone, main.rowsGone);
    EXPECT_EQ(shown.lineHeight, main.lineHeight);
    // Of the same size and font, the second view's picture is the main view's.
    EXPECT_EQ(differingRows(windowPixels(second), windowPixels(appState.viewWindow)), 0);
}

TEST_F(SecondView, OwnFontSizeAndMirror) {
    SetActiveWindow(second);
    ASSERT_TRUE(secondViewActive());
    // The font steps and the mirror are the second view's own while the user is in it.
    command(CMD_INCREASE_FONT);
    command(CMD_MIRROR);
    for (int i = 0; i < 3; ++i) stepSecondViewFont(+1);
    EXPECT_EQ(viewState.logFont.height, -16) << "the main view keeps its font";
    EXPECT_TRUE(secondViewMirrored(false));
    EXPECT_FALSE(secondViewMirrored(true));

    scrollFor(3000);
    SecondViewTop main = mainTop(), shown = secondViewTop();
    EXPECT_GT(shown.lineHeight, main.lineHeight);
    // Its lines are broken otherwise: its top line holds the unit at the main view's top.
    uint32_t mainPoint = main.lineStart + (main.lineEnd - main.lineStart) * main.rowsGone / main.lineHeight;
    EXPECT_GT(main.lineStart, 0u);
    EXPECT_LE(shown.lineStart, mainPoint);
    EXPECT_GT(shown.lineEnd, mainPoint);
    EXPECT_NE(shown.lineEnd - shown.lineStart, main.lineEnd - main.lineStart);

    // Its picture is flopped: mirrored back, the left margin is blank where the mirrored one has
    // the ends of the lines.
    ViewPicture mirrored = windowPixels(second);
    mirrorSecondView(false);
    followMainView();
    ViewPicture plain = windowPixels(second);
    int inkLeft = 0, inkRight = 0;
    for (int y = 0; y < plain.height; ++y) {
        inkLeft += plain.pixel(2, y) != 0xFFFFFF;
        inkRight += mirrored.pixel(mirrored.width - 3, y) != 0xFFFFFF;
    }
    EXPECT_EQ(inkLeft, 0);
    EXPECT_EQ(inkRight, 0);
    int same = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            same += plain.pixel(x, y) == mirrored.pixel(plain.width - 1 - x, y);
    EXPECT_EQ(same, plain.width * plain.height) << "the mirrored picture is the plain one flopped";
}

// Alt+Enter in the second view makes it full screen over its monitor, the main window as it was; a
// second time brings its window back.
TEST_F(SecondView, FullScreenOfItsOwn) {
    RECT before = {}, mainBefore = {};
    GetWindowRect(second, &before);
    GetWindowRect(appState.mainWindow, &mainBefore);
    SetActiveWindow(second);
    ASSERT_TRUE(secondViewActive());
    command(CMD_FULL_SCREEN);
    pumpMessages(50);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(second, MONITOR_DEFAULTTONEAREST), &monitor));
    RECT full = {}, client = {}, mainNow = {};
    GetWindowRect(second, &full);
    GetClientRect(second, &client);
    GetWindowRect(appState.mainWindow, &mainNow);
    EXPECT_TRUE(EqualRect(&full, &monitor.rcMonitor));
    EXPECT_EQ(client.right, monitor.rcMonitor.right - monitor.rcMonitor.left);
    EXPECT_FALSE(viewState.fullScreen);
    EXPECT_TRUE(EqualRect(&mainNow, &mainBefore));
    command(CMD_FULL_SCREEN);
    pumpMessages(50);
    RECT after = {};
    GetWindowRect(second, &after);
    EXPECT_TRUE(EqualRect(&after, &before));
}

TEST_F(SecondView, ClosingItLeavesTheMainViewRunning) {
    startAutoscroll();
    pumpMessages(300);
    SendMessageA(second, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_FALSE(secondViewOpen());
    uint32_t before = mainTop().lineStart * 1000 + mainTop().rowsGone;
    pumpMessages(500);
    EXPECT_TRUE(IsWindowVisible(appState.mainWindow));
    EXPECT_TRUE(viewState.autoscrollOn);
    EXPECT_NE(mainTop().lineStart * 1000 + mainTop().rowsGone, before) << "the text goes on moving";
}

// A minimised main window stops the text only when no second view shows it.
TEST_F(SecondView, TextMovesWithTheMainWindowMinimised) {
    ShowWindow(appState.mainWindow, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(appState.mainWindow));
    startAutoscroll();
    pumpMessages(200);
    SecondViewTop before = secondViewTop();
    pumpMessages(400);
    SecondViewTop after = secondViewTop();
    EXPECT_TRUE(after.lineStart != before.lineStart || after.rowsGone != before.rowsGone);
    EXPECT_TRUE(viewHandles.displayHeld) << "the display stays on while the second view shows the text";
    SendMessageA(second, WM_CLOSE, 0, 0);
    pumpMessages(50);
    EXPECT_FALSE(autoscrollTimerStep()) << "nothing shows the text now";
    EXPECT_FALSE(viewHandles.displayHeld);
    EXPECT_TRUE(IsWindow(appState.mainWindow));
    ShowWindow(appState.mainWindow, SW_RESTORE);
}

// Closing the main view leaves the second one showing the moving text; closing that one then ends
// the program, with its settings saved.
TEST(SecondViewAlone, ClosingTheMainViewLeavesItRunning) {
    TempFolder folder;
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    SecondViewFixture views;
    ASSERT_NO_FATAL_FAILURE(views.open());
    startAutoscroll();
    pumpMessages(300);
    SendMessageA(appState.mainWindow, WM_CLOSE, 0, 0);
    ASSERT_TRUE(IsWindow(appState.mainWindow));
    EXPECT_FALSE(IsWindowVisible(appState.mainWindow));
    ASSERT_TRUE(IsWindowVisible(views.second));
    SecondViewTop before = secondViewTop();
    pumpMessages(500);
    SecondViewTop after = secondViewTop();
    EXPECT_TRUE(after.lineStart != before.lineStart || after.rowsGone != before.rowsGone)
        << "the second view goes on moving";

    SendMessageA(views.second, WM_CLOSE, 0, 0);
    int exitCode = -1;
    pumpUntil(
        [&] {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    exitCode = int(msg.wParam);
                    return true;
                }
                DispatchMessageA(&msg);
            }
            return false;
        },
        5000);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(IsWindow(appState.mainWindow));
    appState.mainWindow = nullptr;
    EXPECT_NE(readFile(folder.file("tevrano.ini")), "");
}

}  // namespace
