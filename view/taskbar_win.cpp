/*
 * Shows how far the text has been read as the progress of the main window's taskbar button.
 * Starting makes the shell interface, turns the progress on and sets a timer that refreshes the
 * value; stopping undoes the last two. The state is shared in viewHandles.taskbar. Without an
 * interface the calls to the shell are skipped, but progressShown is still kept, so an interface
 * made when the button is created again takes the progress up.
 */
#include "view/taskbar_win.h"

#include <shobjidl.h>

#include "base/app_state_win.h"
#include "base/system_libraries_win.h"
#include "view/busy_win.h"
#include "view/line_table.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

constexpr UINT_PTR kProgressTimer = 11;  // on the main window; 10 is the full-screen timer
constexpr UINT kProgressPeriodMs = 500;

void makeTaskbar() {
    TaskbarButton& button = viewHandles.taskbar;
    if (button.list) return;
    // Remembered once it succeeds, so COM is not started again when the interface is remade.
    if (!button.comStarted) button.comStarted = SUCCEEDED(late::CoInitialize(nullptr));
    void* made = nullptr;
    if (SUCCEEDED(late::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                         &made)) &&
        made) {
        button.list = static_cast<ITaskbarList3*>(made);
        // The interface may be used after HrInit succeeds, so list ends up either ready or null.
        if (FAILED(button.list->HrInit())) {
            button.list->Release();
            button.list = nullptr;
        }
    }
}

// The top line's place in the text, as the position field counts it.
void showProgress() {
    TaskbarButton& button = viewHandles.taskbar;
    if (!button.list || !appState.mainWindow) return;
    // Position and length are read together under busy, which is released before the call to the
    // shell so that ticks need not be skipped for it.
    claimBusy();
    ULONGLONG done = viewState.lineCount ? lineStart(viewState.lineTable, viewState.firstLine) : 0;
    ULONGLONG total = documentText.textLength;
    releaseBusy();
    if (total == 0) return;
    button.list->SetProgressValue(appState.mainWindow, done, total);
}

void CALLBACK progressTimerFired(HWND, UINT, UINT_PTR, DWORD) { showProgress(); }

}  // namespace

UINT taskbarButtonCreatedMessage() {
    TaskbarButton& button = viewHandles.taskbar;
    if (!button.createdMessage) button.createdMessage = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return button.createdMessage;
}

void onTaskbarButtonCreated() {
    TaskbarButton& button = viewHandles.taskbar;
    // The old interface is dropped first, because makeTaskbar keeps one that is already there.
    if (button.list) {
        button.list->Release();
        button.list = nullptr;
    }
    makeTaskbar();
    if (button.progressShown && button.list) {
        button.list->SetProgressState(appState.mainWindow, TBPF_NORMAL);
        showProgress();
    }
}

void startTaskbarProgress() {
    TaskbarButton& button = viewHandles.taskbar;
    makeTaskbar();
    button.progressShown = true;
    if (button.list) button.list->SetProgressState(appState.mainWindow, TBPF_NORMAL);
    showProgress();
    // Starting again with the same number replaces the timer instead of adding a second one.
    SetTimer(appState.mainWindow, kProgressTimer, kProgressPeriodMs, progressTimerFired);
}

void stopTaskbarProgress() {
    TaskbarButton& button = viewHandles.taskbar;
    if (!button.progressShown) return;
    button.progressShown = false;
    KillTimer(appState.mainWindow, kProgressTimer);
    if (button.list) button.list->SetProgressState(appState.mainWindow, TBPF_NOPROGRESS);
}

void releaseTaskbar() {
    TaskbarButton& button = viewHandles.taskbar;
    // Must come before the release, since it still uses the interface to clear the progress.
    stopTaskbarProgress();
    if (button.list) button.list->Release();
    button.list = nullptr;
}
