// The display kept on while the text moves, and only then: every request the program makes of the
// system's execution state, seen through a counting layer in front of SetThreadExecutionState, across
// starting and stopping autoscroll, speed steps, minimising and restoring, the end of a text that fits,
// and closing the window while the text runs.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/view_records_win.h"

namespace {

struct Call {
    EXECUTION_STATE flags;
    DWORD thread;
};
std::vector<Call> calls;

decltype(&SetThreadExecutionState) realSetThreadExecutionState;
EXECUTION_STATE WINAPI countedSetThreadExecutionState(EXECUTION_STATE flags) {
    calls.push_back({flags, GetCurrentThreadId()});
    return realSetThreadExecutionState(flags);
}

bool displayRequested(const Call& call) { return (call.flags & ES_DISPLAY_REQUIRED) != 0; }

// What the program has asked for by now: the last request holds until the next.
bool displayHeld() { return !calls.empty() && displayRequested(calls.back()); }

// Every call is a lasting one (ES_CONTINUOUS), made on this thread, and asks for the display or gives
// it back, alternately, starting with a request: so each request meets exactly one release.
void expectPairedCalls() {
    bool held = false;
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(calls[i].flags & ~EXECUTION_STATE(ES_DISPLAY_REQUIRED), EXECUTION_STATE(ES_CONTINUOUS));
        EXPECT_EQ(calls[i].thread, GetCurrentThreadId());
        EXPECT_NE(displayRequested(calls[i]), held) << (held ? "requested twice" : "released twice");
        held = displayRequested(calls[i]);
    }
}

void key(WPARAM code) {
    SendMessageA(appState.mainWindow, WM_KEYDOWN, code, 0);
    pumpMessages(30);  // the autoscroll command posts the panel's 107
}

struct DisplayAwake : ::testing::Test {
    TempFolder folder;
    void SetUp() override {
        static bool patched = replaceImport("kernel32.dll", "SetThreadExecutionState",
                                            reinterpret_cast<void*>(countedSetThreadExecutionState),
                                            reinterpret_cast<void**>(&realSetThreadExecutionState));
        ASSERT_TRUE(patched);
        calls.clear();
        ASSERT_NE(startMainWindow(folder.path), nullptr);
        setViewClientSize(600, 400);
        installText(numberedLines(300));
    }
    void TearDown() override {
        if (IsWindow(appState.mainWindow)) closeMainWindow();  // a test that stopped half-way
    }
};

TEST_F(DisplayAwake, HeldExactlyWhileTheTextMovesAndGivenBackAtClose) {
    EXPECT_TRUE(calls.empty()) << "a request before anything moves";
    HWND trackbar = GetDlgItem(appState.panelWindow, IDC_PANEL_SPEED);
    const struct {
        const char* step;
        std::function<void()> act;
        bool running, held;
    } kSteps[] = {
        {"a speed step while stopped", [] { key(VK_RIGHT); }, false, false},
        {"Insert starts", [] { key(VK_INSERT); }, true, true},
        {"speed steps while running",
         [] {
             key(VK_LEFT);
             key(VK_RIGHT);
         },
         true, true},
        {"the trackbar dragged while running",
         [trackbar] {
             SendMessageA(appState.panelWindow, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 5), LPARAM(trackbar));
         },
         true, true},
        {"Insert stops", [] { key(VK_INSERT); }, false, false},
        {"the trackbar dragged while stopped",
         [trackbar] {
             SendMessageA(appState.panelWindow, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 15), LPARAM(trackbar));
         },
         false, false},
        {"the menu's command starts",
         [] {
             SendMessageA(appState.mainWindow, WM_COMMAND, CMD_AUTOSCROLL, 0);
             pumpMessages(30);
         },
         true, true},
        {"minimised",
         [] {
             ShowWindow(appState.mainWindow, SW_MINIMIZE);
             pumpMessages(50);
         },
         true, false},
        {"a speed step while minimised", [] { key(VK_RIGHT); }, true, false},
        {"restored",
         [] {
             ShowWindow(appState.mainWindow, SW_RESTORE);
             pumpMessages(50);
         },
         true, true},
        {"the panel's button stops",
         [] { SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0); }, false, false},
        {"minimised and restored while stopped",
         [] {
             ShowWindow(appState.mainWindow, SW_MINIMIZE);
             pumpMessages(50);
             ShowWindow(appState.mainWindow, SW_RESTORE);
             pumpMessages(50);
         },
         false, false},
        {"started again before closing", [] { key(VK_INSERT); }, true, true},
    };
    for (const auto& s : kSteps) {
        s.act();
        EXPECT_EQ(viewState.autoscrollOn.load(), s.running) << s.step;
        EXPECT_EQ(displayHeld(), s.held) << s.step;
    }
    ASSERT_TRUE(viewState.autoscrollOn);
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_FALSE(displayHeld()) << "closing while the text runs";
    expectPairedCalls();
}

TEST_F(DisplayAwake, GivenBackWhenATextThatFitsStopsItself) {
    installText("одна\r\nдве\r\nтри\r\n");
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
    ASSERT_TRUE(viewState.autoscrollOn);
    EXPECT_TRUE(displayHeld());
    ASSERT_TRUE(pumpUntil([] { return !viewState.autoscrollOn.load(); }, 3000));
    EXPECT_FALSE(displayHeld());
    EXPECT_EQ(closeMainWindow(), 0);
    expectPairedCalls();
}

}  // namespace
