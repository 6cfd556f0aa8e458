// Full screen: Alt+Enter in and out, the window over the whole monitor, the menu strip at the top
// edge, the automatic full screen after an open, and closing while in full screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/open_document_win.h"
#include "base/app_state_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/fullscreen_win.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

// Puts the main window into full screen and back, and checks what it shows, where it stands and
// what a close saves. The fixture tests run the window in the test process and read the shared
// globals appState, viewState and viewHandles directly; the test of the separate program can see
// just its window rectangle and its ini file, and the last test calls the monitor choice with
// plain rectangles. The usual path is to place the window, record its placement, switch, then
// compare through expectFullScreen and expectWindowed. The placement has to be recorded before the
// switch, since it is what the return is measured against.
struct FullScreen : MainWindowTest {
    void TearDown() override {
        // The delay is a global that one test cuts to 150 ms. Setting it here covers a test that
        // an ASSERT ended early, so a later test is not thrown into full screen while it runs.
        viewHandles.fullScreenDelay = 20000;
        MainWindowTest::TearDown();
    }
};

// Alt+Enter as the message loop hands it to the accelerator table.
void pressAltEnter() {
    // No real key goes down, so Alt has to be put into the thread's key state by hand; 0x80 is the
    // bit for a key that is held.
    BYTE keys[256] = {};
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    // Bit 29 of lParam says that Alt was down during the key press, and the low 1 is the repeat
    // count.
    MSG msg = {appState.mainWindow, WM_SYSKEYDOWN, VK_RETURN, (1 << 29) | 1, 0, {}};
    // A match sends the command to the window before the call returns; zero would mean that the
    // table has no entry for Alt+Enter.
    EXPECT_NE(TranslateAcceleratorA(appState.mainWindow, appState.accelerators, &msg), 0);
    // Alt is released again, or later code on this thread would still see it held.
    BYTE none[256] = {};
    SetKeyboardState(none);
    pumpMessages();
}

// Asks the menu by its own handle and not through the main window, which has no menu in full
// screen, so the same check serves both states.
bool fullScreenChecked() {
    openMenuPopup(3);
    return (GetMenuState(appState.mainMenu, CMD_FULL_SCREEN, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

RECT windowRect(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

// The whole monitor, taskbar area included, which is what full screen has to cover. The size field
// must be filled in before the call, or the call fails and the rectangle stays zero.
RECT monitorOf(HWND window) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcMonitor;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string rectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Restores first, so that the move sets the normal rectangle and not that of a maximised window,
// and maximises last, so that rcNormalPosition keeps the numbers given. For example 130, 90, 830,
// 590 makes a window 700 wide and 500 high.
void placeWindow(int left, int top, int right, int bottom, bool maximised) {
    ShowWindow(appState.mainWindow, SW_RESTORE);
    MoveWindow(appState.mainWindow, left, top, right - left, bottom - top, TRUE);
    if (maximised) ShowWindow(appState.mainWindow, SW_MAXIMIZE);
    pumpMessages();
}

// Full screen as seen from outside the switch: flag, menu mark, parents, style and sizes. The
// ASSERT on the strip leaves this function alone, and the calling test goes on.
void expectFullScreen() {
    EXPECT_TRUE(viewState.fullScreen);
    EXPECT_TRUE(fullScreenChecked());
    EXPECT_EQ(GetMenu(appState.mainWindow), nullptr);
    ASSERT_NE(viewHandles.menuStrip, nullptr);
    // The menu bar has moved to the strip, which stays hidden until the mouse reaches the top
    // edge.
    EXPECT_EQ(GetMenu(viewHandles.menuStrip), appState.mainMenu);
    EXPECT_FALSE(IsWindowVisible(viewHandles.menuStrip));
    EXPECT_FALSE(IsWindowVisible(appState.scrollBar));
    EXPECT_FALSE(IsWindowVisible(appState.panelWindow));
    EXPECT_EQ(GetParent(appState.scrollBar), viewHandles.scrollBarHolder);
    LONG style = GetWindowLongA(appState.mainWindow, GWL_STYLE);
    // The caption is WS_BORDER and WS_DLGFRAME together, so this demands that caption and sizing
    // frame are gone while the thin border stays.
    EXPECT_EQ(style & (WS_POPUP | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME), WS_POPUP | WS_BORDER);

    RECT monitor = monitorOf(appState.mainWindow);
    EXPECT_TRUE(sameRect(windowRect(appState.mainWindow), monitor))
        << rectText(windowRect(appState.mainWindow));
    // The view fills the whole client area: no strip is kept for the scroll bar.
    RECT client = {}, view = windowRect(appState.viewWindow);
    GetClientRect(appState.mainWindow, &client);
    int border = GetSystemMetrics(SM_CXBORDER);
    EXPECT_EQ(view.right - view.left, client.right);
    // The border that stays takes its width from both sides: with a border of 1, a monitor 1920
    // wide leaves a view of 1918.
    EXPECT_EQ(view.right - view.left, monitor.right - monitor.left - 2 * border);
    EXPECT_EQ(view.bottom - view.top, client.bottom);
    RECT viewClient = {};
    GetClientRect(appState.viewWindow, &viewClient);
    // The client rectangle kept in viewState must follow the resize and match the real one.
    EXPECT_EQ(viewState.clientRect.right, viewClient.right);
}

// The arguments describe the window before it entered full screen. Placement and actual rectangle
// are both compared because they differ for a maximised window: one is the place it restores to,
// the other the area it covers now.
void expectWindowed(const WINDOWPLACEMENT& before, const RECT& rectBefore, bool maximised) {
    EXPECT_FALSE(viewState.fullScreen);
    EXPECT_FALSE(fullScreenChecked());
    EXPECT_EQ(viewHandles.menuStrip, nullptr);
    EXPECT_EQ(viewHandles.scrollBarHolder, nullptr);
    EXPECT_EQ(GetMenu(appState.mainWindow), appState.mainMenu);
    EXPECT_EQ(GetParent(appState.scrollBar), appState.mainWindow);
    EXPECT_TRUE(IsWindowVisible(appState.scrollBar));
    EXPECT_TRUE(IsWindowVisible(appState.panelWindow));
    EXPECT_EQ(IsZoomed(appState.mainWindow) != 0, maximised);
    LONG style = GetWindowLongA(appState.mainWindow, GWL_STYLE);
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    WINDOWPLACEMENT after = {};
    after.length = sizeof after;
    GetWindowPlacement(appState.mainWindow, &after);
    EXPECT_EQ(after.showCmd, before.showCmd);
    EXPECT_TRUE(sameRect(after.rcNormalPosition, before.rcNormalPosition))
        << rectText(after.rcNormalPosition);
    EXPECT_TRUE(sameRect(windowRect(appState.mainWindow), rectBefore))
        << rectText(windowRect(appState.mainWindow));
    // The strip for the scroll bar is back.
    RECT client = {}, view = windowRect(appState.viewWindow);
    GetClientRect(appState.mainWindow, &client);
    EXPECT_EQ(view.right - view.left, client.right - kScrollBarWidth);
}

TEST_F(FullScreen, AltEnterTwiceBringsTheWindowBack) {
    // A maximised window has two things to bring back, its zoomed state and the normal rectangle
    // behind it, so both starts are tried.
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        placeWindow(130, 90, 830, 590, maximised);
        WINDOWPLACEMENT before = {};
        before.length = sizeof before;
        GetWindowPlacement(appState.mainWindow, &before);
        RECT rectBefore = windowRect(appState.mainWindow);

        pressAltEnter();
        expectFullScreen();
        pressAltEnter();
        expectWindowed(before, rectBefore, maximised);
    }
}

TEST_F(FullScreen, MenuStripAtTheTopEdgeCarriesTheMenu) {
    std::string text;
    // Enough lines to overflow the window, so that the line-down below has somewhere to scroll.
    for (int i = 0; i < 400; ++i) text += "Line number " + std::to_string(i) + "\r\n";
    installText(text);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN, 0);
    pumpMessages();
    ASSERT_TRUE(viewState.fullScreen);
    ASSERT_NE(viewHandles.menuStrip, nullptr);

    // Row 3 of the view is the last that shows the strip; row 4, tried further down, hides it
    // again.
    SendMessageA(appState.viewWindow, WM_MOUSEMOVE, 0, MAKELPARAM(200, 3));
    EXPECT_TRUE(IsWindowVisible(viewHandles.menuStrip));
    RECT strip = windowRect(viewHandles.menuStrip), main = windowRect(appState.mainWindow);
    EXPECT_EQ(strip.left, main.left);
    EXPECT_EQ(strip.top, main.top);
    EXPECT_EQ(strip.right, main.right);
    EXPECT_EQ(strip.bottom - strip.top, GetSystemMetrics(SM_CYMENU));
    // Showing the strip must not take the focus from the main window, where the keyboard commands
    // go.
    EXPECT_EQ(GetFocus(), appState.mainWindow);

    // The scroll bar's notifications reach the main window through its holder.
    uint32_t firstLine = viewState.firstLine;
    // A scroll bar control notifies its parent, which is the holder in full screen, so the message
    // is sent there with the control's handle, as the control itself would do it.
    SendMessageA(viewHandles.scrollBarHolder, WM_VSCROLL, SB_LINEDOWN, LPARAM(appState.scrollBar));
    EXPECT_EQ(viewState.firstLine, firstLine + 1);
    // So does a menu choice on the strip.
    int32_t height = viewState.logFont.height;
    SendMessageA(viewHandles.menuStrip, WM_COMMAND, CMD_INCREASE_FONT, 0);
    EXPECT_NE(viewState.logFont.height, height);
    EXPECT_EQ(GetFocus(), appState.mainWindow);

    SendMessageA(appState.viewWindow, WM_MOUSEMOVE, 0, MAKELPARAM(200, 4));
    EXPECT_FALSE(IsWindowVisible(viewHandles.menuStrip));
    SendMessageA(appState.viewWindow, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    EXPECT_TRUE(IsWindowVisible(viewHandles.menuStrip));

    // Leaving full screen from the strip's own menu destroys the strip under its own feet.
    SendMessageA(viewHandles.menuStrip, WM_COMMAND, CMD_FULL_SCREEN, 0);
    pumpMessages();
    EXPECT_FALSE(viewState.fullScreen);
    EXPECT_EQ(viewHandles.menuStrip, nullptr);
    EXPECT_EQ(GetMenu(appState.mainWindow), appState.mainMenu);
    // Outside full screen the top edge shows nothing.
    SendMessageA(appState.viewWindow, WM_MOUSEMOVE, 0, MAKELPARAM(200, 0));
    EXPECT_EQ(viewHandles.menuStrip, nullptr);
}

// Opens a document through the path in appState, as the open code expects, and confirms that it is
// shown. A failed ASSERT here returns to the test, which continues.
void openCorpusFile() {
    std::string path = corpusPath("txt/mc.hint.ru.cp1251.crlf.txt");
    lstrcpynA(appState.currentPath, path.c_str(), sizeof appState.currentPath);
    openDocument(OpenOrigin::CommandLine);
    pumpMessages();
    ASSERT_EQ(settingsStore.fields.fileShown, 1);
}

TEST_F(FullScreen, AutomaticFullScreenAfterAnOpen) {
    // Must come before the opens, which start the timer with this delay.
    viewHandles.fullScreenDelay = 150;

    // Option off: no timer.
    options.autoFullScreen = 0;
    openCorpusFile();
    // More than three times the delay, so a timer started by mistake would have expired by now.
    pumpMessages(500);
    EXPECT_FALSE(viewState.fullScreen);

    // Option on: full screen after the delay, then the timer stops.
    options.autoFullScreen = 1;
    openCorpusFile();
    EXPECT_FALSE(viewState.fullScreen);
    EXPECT_TRUE(pumpUntil([] { return viewState.fullScreen; }, 5000));
    EXPECT_TRUE(fullScreenChecked()) << "the timer's full screen marks the menu as the command does";
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN, 0);
    pumpMessages(600);
    EXPECT_FALSE(viewState.fullScreen) << "the timer must stop once it has entered full screen";
    EXPECT_FALSE(fullScreenChecked());

    // Already in full screen at an expiry: nothing happens and the timer stays, so the next expiry
    // after leaving enters full screen again.
    openCorpusFile();
    // Sent at once after the open, to be in full screen already when the 150 ms run out.
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN, 0);
    ASSERT_TRUE(viewState.fullScreen);
    pumpMessages(600);
    EXPECT_TRUE(viewState.fullScreen);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN, 0);
    EXPECT_FALSE(viewState.fullScreen);
    // No document was opened since, so it is the timer left running that enters full screen here;
    // the wait after the next command shows that this entry stopped it.
    EXPECT_TRUE(pumpUntil([] { return viewState.fullScreen; }, 5000));
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN, 0);
    pumpMessages(600);
    EXPECT_FALSE(viewState.fullScreen);
}

TEST_F(FullScreen, AnOpenInFullScreenKeepsThePlaceToComeBackTo) {
    // The open's save and load passes run while in full screen; the windowed place survives them.
    placeWindow(160, 110, 760, 510, false);
    RECT rectBefore = windowRect(appState.mainWindow);
    WINDOWPLACEMENT before = {};
    before.length = sizeof before;
    GetWindowPlacement(appState.mainWindow, &before);
    pressAltEnter();
    ASSERT_TRUE(viewState.fullScreen);
    openCorpusFile();
    // The open must leave the full screen layout as it was, not just the flag.
    expectFullScreen();
    pressAltEnter();
    expectWindowed(before, rectBefore, false);
}

// The value of the first line that starts with the key, or "" when there is none. The leading line
// break keeps a key from matching inside another line, and the 3 skips that break and the equals
// sign: in "\r\nWL=140\r\n" the match is at 0, the value starts at 0 + 2 + 3 = 5 and ends before
// 8. A value that ends the file is taken to its end.
std::string iniValue(const std::string& ini, const std::string& key) {
    size_t at = ini.find("\r\n" + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 3;
    return ini.substr(at, ini.find("\r\n", at) - at);
}

TEST_F(FullScreen, ClosingInFullScreenKeepsTheWindowedPlacement) {
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        placeWindow(140, 100, 840, 600, maximised);
        // The command with the accelerator offset added, where the other tests send the plain one;
        // both have to switch.
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN + ACCELERATOR_OFFSET, 0);
        ASSERT_TRUE(viewState.fullScreen);
        ASSERT_EQ(closeMainWindow(), 0);
        // The close handler took the window out of full screen but left the flag for the save pass.
        EXPECT_TRUE(viewState.fullScreen);
        EXPECT_EQ(viewHandles.menuStrip, nullptr);
        EXPECT_EQ(viewHandles.scrollBarHolder, nullptr);

        std::string ini = readFile(folder.file("tevrano.ini"));
        // The normal rectangle is expected for the maximised window too; its zoomed state is saved
        // apart, in MW.
        EXPECT_EQ(iniValue(ini, "WL"), "140");
        EXPECT_EQ(iniValue(ini, "WT"), "100");
        EXPECT_EQ(iniValue(ini, "WR"), "840");
        EXPECT_EQ(iniValue(ini, "WB"), "600");
        EXPECT_EQ(iniValue(ini, "MW"), maximised ? "1" : "0");

        // Starts from the file just saved, in the same folder. It also gives the next round the
        // window that placeWindow needs.
        ASSERT_NE(startMainWindow(folder.path), nullptr);
        EXPECT_FALSE(viewState.fullScreen);
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        GetWindowPlacement(appState.mainWindow, &placement);
        EXPECT_TRUE(sameRect(placement.rcNormalPosition, RECT{140, 100, 840, 600}))
            << rectText(placement.rcNormalPosition);
        EXPECT_EQ(IsZoomed(appState.mainWindow) != 0, maximised);
        EXPECT_EQ(GetMenu(appState.mainWindow), appState.mainMenu);
    }
}

TEST(FullScreenProgram, ClosedInFullScreenItStartsAgainInItsWindowedPlace) {
    TempFolder folder;
    writeFile(folder.file("tevrano.ini"), "[H]\r\nPN=1\r\nCP=1\r\n[P1]\r\nFNC=16777215\r\nSAP=20\r\nAO=0\r\n"
                                          "MW=0\r\nWL=200\r\nWT=150\r\nWR=900\r\nWB=650\r\n"
                                          "ML=5\r\nMT=5\r\nMR=5\r\nMB=5\r\n");
    const RECT windowed = {200, 150, 900, 650};
    // The first run starts from the file written above, the second from what the first saved when
    // it was closed in full screen.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        Program program;
        ASSERT_TRUE(program.start(folder.path, ""));
        HWND window = program.findMainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(sameRect(windowRect(window), windowed)) << rectText(windowRect(window));
        PostMessageA(window, WM_COMMAND, CMD_FULL_SCREEN, 0);
        RECT monitor = monitorOf(window);
        // The command was posted to another process, so the switch comes some time later and is
        // polled for, up to 10 seconds.
        DWORD start = GetTickCount();
        while (!sameRect(windowRect(window), monitor) && GetTickCount() - start < 10000) Sleep(20);
        EXPECT_TRUE(sameRect(windowRect(window), monitor)) << rectText(windowRect(window));
        PostMessageA(window, WM_CLOSE, 0, 0);
        // The file is read after the process has ended, when its closing save is over.
        ASSERT_EQ(program.wait(), 0u);
        std::string ini = readFile(folder.file("tevrano.ini"));
        EXPECT_EQ(iniValue(ini, "WL"), "200");
        EXPECT_EQ(iniValue(ini, "WB"), "650");
        EXPECT_EQ(iniValue(ini, "MW"), "0");
    }
}

TEST(FullScreenMonitor, ThePickedMonitorHoldsTheCentreEdgesIncluded) {
    // The primary monitor and a second one to its left, with negative coordinates.
    const RECT monitors[] = {{0, 0, 1920, 1080}, {-1280, 40, 0, 1064}};
    struct Case {
        POINT centre;
        int expected;
    };
    // Right and bottom edges count as inside, unlike the usual rule for a RECT, so 1920,1080
    // belongs to monitor 0. The point -640,20 is 20 above the left monitor but 640 from the
    // primary, which gives 1. In the last case the distance from -2147483647 to the top at 40 is
    // 2147483687, beyond a signed 32-bit number, so the distances need a wider type.
    const Case cases[] = {
        {{960, 540}, 0},   {{-640, 500}, 1},   {{-1280, 40}, 1},
        {{1920, 1080}, 0}, {{0, 500}, 0},  // on the shared edge: the first monitor enumerated
        {{-640, 20}, 1},                   // above the left monitor, right of nothing: nearest
        {{5000, 500}, 0},  {{-9000, 1064}, 1}, {{-2147483647, -2147483647}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pickMonitor(monitors, 2, c.centre), c.expected) << c.centre.x << "," << c.centre.y;
    // With no monitors there is no index to give, and -1 says so.
    EXPECT_EQ(pickMonitor(monitors, 0, POINT{0, 0}), -1);
}

}  // namespace
