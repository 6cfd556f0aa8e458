#include "view/taskbar_win.h"

#include <shobjidl.h>

#include "base/app_state_win.h"
#include "view/busy_win.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

namespace {

ITaskbarList3* taskbar = nullptr;
bool comStarted = false, shown = false;
constexpr UINT_PTR kProgressTimer = 11;  // on the main window; 10 is the full-screen timer
constexpr UINT kProgressPeriodMs = 500;

void makeTaskbar() {
    if (taskbar) return;
    if (!comStarted) comStarted = SUCCEEDED(CoInitialize(nullptr));
    void* made = nullptr;
    if (SUCCEEDED(
            CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &made)) &&
        made) {
        taskbar = static_cast<ITaskbarList3*>(made);
        if (FAILED(taskbar->HrInit())) {
            taskbar->Release();
            taskbar = nullptr;
        }
    }
}

// The top line's place in the text, as the position field counts it.
void showProgress() {
    if (!taskbar || !appState.mainWindow) return;
    claimBusy();
    ULONGLONG done = viewState.lineCount ? lineStart(viewState.lineTable, viewState.firstLine) : 0;
    ULONGLONG total = documentText.textLength;
    releaseBusy();
    if (total == 0) return;
    taskbar->SetProgressValue(appState.mainWindow, done, total);
}

void CALLBACK progressTimerFired(HWND, UINT, UINT_PTR, DWORD) { showProgress(); }

}  // namespace

UINT taskbarButtonCreatedMessage() {
    static UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void onTaskbarButtonCreated() {
    if (taskbar) {
        taskbar->Release();
        taskbar = nullptr;
    }
    makeTaskbar();
    if (shown && taskbar) {
        taskbar->SetProgressState(appState.mainWindow, TBPF_NORMAL);
        showProgress();
    }
}

void startTaskbarProgress() {
    makeTaskbar();
    shown = true;
    if (taskbar) taskbar->SetProgressState(appState.mainWindow, TBPF_NORMAL);
    showProgress();
    SetTimer(appState.mainWindow, kProgressTimer, kProgressPeriodMs, progressTimerFired);
}

void stopTaskbarProgress() {
    if (!shown) return;
    shown = false;
    KillTimer(appState.mainWindow, kProgressTimer);
    if (taskbar) taskbar->SetProgressState(appState.mainWindow, TBPF_NOPROGRESS);
}

void releaseTaskbar() {
    stopTaskbarProgress();
    if (taskbar) taskbar->Release();
    taskbar = nullptr;
}
