#include "view/fullscreen_win.h"

#include <cstdint>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "view/dpi_win.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

constexpr int kMenuStripReach = 3;  // pixels at 96 dpi from the view's top edge that bring the menu out
constexpr int kMaxMonitors = 64;

// The strip and the holder hand every menu choice (and the strip the opening of a menu, for its marks) (and
// the holder the scroll bar's notifications) to the main window, as if they had reached it from its own menu
// bar and scroll bar.
INT_PTR CALLBACK menuStripProc(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        viewHandles.menuStrip = strip;
        SetFocus(appState.mainWindow);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        SendMessageA(appState.mainWindow, WM_COMMAND, wParam, lParam);
        SetFocus(appState.mainWindow);
        return TRUE;
    case WM_INITMENUPOPUP:  // the main window sets the marks of the menu it lends the strip
        SendMessageA(appState.mainWindow, WM_INITMENUPOPUP, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK scrollBarHolderProc(HWND holder, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        viewHandles.scrollBarHolder = holder;
        SetFocus(appState.mainWindow);
        return FALSE;
    case WM_COMMAND:
    case WM_VSCROLL:
        SendMessageA(appState.mainWindow, message, wParam, lParam);
        SetFocus(appState.mainWindow);
        return TRUE;
    }
    return FALSE;
}

HWND createFromStripTemplate(DLGPROC procedure) {
    return CreateDialogParamA(appState.instance, MAKEINTRESOURCEA(IDD_FULL_SCREEN_STRIP), appState.mainWindow,
                              procedure, 0);
}

struct MonitorList {
    HMONITOR handles[kMaxMonitors];
    RECT rects[kMaxMonitors];
    int count = 0;
};

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT rect, LPARAM param) {
    auto* list = reinterpret_cast<MonitorList*>(param);
    if (list->count == kMaxMonitors) return FALSE;
    list->handles[list->count] = monitor;
    list->rects[list->count] = *rect;
    ++list->count;
    return TRUE;
}

// The full rectangle (not the work area) of the monitor the main window's centre is on.
bool monitorRectFor(const RECT& window, RECT& out) {
    POINT centre = {window.left + (window.right - window.left) / 2,
                    window.top + (window.bottom - window.top) / 2};
    MonitorList list;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, LPARAM(&list));
    int chosen = pickMonitor(list.rects, list.count, centre);
    if (chosen < 0) return false;
    MONITORINFOEXA info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(list.handles[chosen], &info)) return false;
    out = info.rcMonitor;
    return true;
}

// How far v lies outside [low, high]; 64-bit, since the coordinates are signed 32-bit and may lie far apart.
double gap(LONG v, LONG low, LONG high) {
    if (v < low) return double(int64_t(low) - v);
    if (v > high) return double(int64_t(v) - high);
    return 0;
}

void enterFullScreen() {
    viewState.fullScreen = true;
    viewState.scrollBarWidth = 0;
    appState.windowPlacement.length = sizeof appState.windowPlacement;
    GetWindowPlacement(appState.mainWindow, &appState.windowPlacement);

    viewHandles.scrollBarHolder = createFromStripTemplate(scrollBarHolderProc);
    SetParent(appState.scrollBar, viewHandles.scrollBarHolder);
    viewHandles.menuStrip = createFromStripTemplate(menuStripProc);
    SetMenu(viewHandles.menuStrip, appState.mainMenu);

    SetWindowLongA(appState.mainWindow, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_BORDER | WS_SYSMENU);
    SetMenu(appState.mainWindow, nullptr);
    ShowWindow(appState.panelWindow, SW_HIDE);
    ShowWindow(appState.scrollBar, SW_HIDE);

    RECT window = {}, monitor = {};
    GetWindowRect(appState.mainWindow, &window);
    if (!monitorRectFor(window, monitor)) return;
    // The size change lays the view out over the whole monitor, with no strip kept for the scroll bar.
    SetWindowPos(appState.mainWindow, HWND_TOP, monitor.left, monitor.top, monitor.right - monitor.left,
                 monitor.bottom - monitor.top, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

// Everything of leaving full screen but the flag, which the close handler keeps set.
void restoreWindowedFrame() {
    viewState.scrollBarWidth = viewPixels(kScrollBarWidth);
    SetWindowLongA(appState.mainWindow, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    if (viewHandles.menuStrip) {
        SetMenu(viewHandles.menuStrip, nullptr);  // the menu must outlive the strip
        DestroyWindow(viewHandles.menuStrip);
        viewHandles.menuStrip = nullptr;
    }
    SetMenu(appState.mainWindow, appState.mainMenu);
    SetParent(appState.scrollBar, appState.mainWindow);
    ShowWindow(appState.panelWindow, SW_SHOWNA);
    ShowWindow(appState.scrollBar, SW_SHOWNA);
    appState.windowPlacement.length = sizeof appState.windowPlacement;
    SetWindowPlacement(appState.mainWindow, &appState.windowPlacement);
    if (viewHandles.scrollBarHolder) {
        DestroyWindow(viewHandles.scrollBarHolder);
        viewHandles.scrollBarHolder = nullptr;
    }
}

}  // namespace

int pickMonitor(const RECT* monitors, int count, POINT centre) {
    int nearest = -1;
    double nearestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const RECT& r = monitors[i];
        if (centre.x >= r.left && centre.x <= r.right && centre.y >= r.top && centre.y <= r.bottom) return i;
        double dx = gap(centre.x, r.left, r.right), dy = gap(centre.y, r.top, r.bottom);
        double distance = dx * dx + dy * dy;
        if (nearest < 0 || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void toggleFullScreen() {
    if (viewState.fullScreen) {
        viewState.fullScreen = false;
        restoreWindowedFrame();
    } else {
        enterFullScreen();
    }
}

void restoreWindowForClose() {
    if (viewState.fullScreen) restoreWindowedFrame();
}

void trackMenuStrip(int y) {
    if (!viewState.fullScreen || !viewHandles.menuStrip) return;
    if (y > viewPixels(kMenuStripReach)) {
        ShowWindow(viewHandles.menuStrip, SW_HIDE);
        return;
    }
    RECT window = {};
    GetWindowRect(appState.mainWindow, &window);
    SetWindowPos(viewHandles.menuStrip, HWND_TOP, window.left, window.top, window.right - window.left,
                 systemMetricForDpi(SM_CYMENU, viewState.dpi), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetFocus(appState.mainWindow);
}

void startFullScreenTimer() {
    SetTimer(appState.mainWindow, kFullScreenTimer, viewHandles.fullScreenDelay, fullScreenTimerProc);
}

void CALLBACK fullScreenTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (viewState.fullScreen) return;  // the timer stays and tries again at its next expiry
    toggleFullScreen();
    KillTimer(appState.mainWindow, kFullScreenTimer);
}
