#include "app/main_window_win.h"

#include <cstring>

#include "app/commands_win.h"
#include "app/ctl3d_win.h"
#include "app/find_win.h"
#include "app/keys_win.h"
#include "app/main_record_win.h"
#include "app/messages_win.h"
#include "app/open_document_win.h"
#include "view/private_messages_win.h"
#include "app/recent_menu_win.h"
#include "app/single_instance_win.h"
#include "app/title_menu_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_keys.h"
#include "settings/settings_win.h"
#include "view/autoscroll_win.h"
#include "view/document_text_win.h"
#include "view/dpi_win.h"
#include "view/font_layout_win.h"
#include "view/fullscreen_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/panel_win.h"
#include "view/scrolling_win.h"
#include "view/second_view_win.h"
#include "view/view_records_win.h"
#include "view/taskbar_win.h"
#include "view/view_window_win.h"
#include "view/window_colours_win.h"

namespace {

constexpr int kViewId = 1, kScrollBarId = 2;

void createChildren(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    registerViewClass();
    appState.viewWindow =
        CreateWindowExA(WS_EX_ACCEPTFILES, kViewClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0,
                        client.right, client.bottom, window, HMENU(kViewId), appState.instance, nullptr);
    UpdateWindow(appState.viewWindow);
    appState.viewDC = GetDC(appState.viewWindow);
    appState.panelWindow = nullptr;
    appState.panelWindow =
        CreateDialogParamW(appState.instance, MAKEINTRESOURCEW(IDD_PANEL), window, panelProcedure, 0);
    appState.scrollBar = CreateWindowExA(
        0, "SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT, client.right - viewPixels(kScrollBarWidth),
        0, client.right, client.bottom, window, HMENU(kScrollBarId), appState.instance, nullptr);
    UpdateWindow(appState.scrollBar);
}

LRESULT onCreate(HWND window) {
    if (!makeMainRecord(window)) return -1;
    appState.mainWindow = window;
    viewState.dpi = windowDpi(window);  // before anything is placed or sized
    viewState.tickPhase = 0;
    createChildren(window);
    appState.currentPath[0] = 0;
    appState.shownPath[0] = 0;
    resetViewDefaults();
    if (!loadStartupSettings(documentState)) setDefaultFont(viewState.logFont);
    setSpeedTrackbar();
    tellOfUnsavedSettings();
    refreshWindowColours(false);  // high contrast, before the font takes its text colour
    selectViewFont();
    showBanner();
    addRecentFile(appState.currentPath);
    SetFocus(window);
    setMainTitle(L"Без имени");
    openStartupDocument();
    return 0;
}

// The window has moved to a monitor of another resolution (or the user changed it): everything drawn
// is brought to the new one, the window takes the rectangle the system suggests, and the view is laid
// out again with the line that was at its top still there.
void onDpiChanged(HWND window, WPARAM wParam, const RECT& suggested) {
    UINT dpi = HIWORD(wParam);
    if (dpi == 0 || dpi == viewState.dpi) return;
    uint32_t top = topLineStart();
    rescaleView(dpi);
    placePanelControls();
    RECT before = {};
    GetClientRect(window, &before);
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT after = {};
    GetClientRect(window, &after);
    // A window whose size stays gets no size message: its children still need the new strip.
    if (after.right == before.right && after.bottom == before.bottom)
        onMainWindowSize(after.right, after.bottom);
    relayoutKeepingTop(top);
}

// Full screen is left first, but its flag stays: the save pass then keeps the windowed placement.
// While the second view is open, closing the main window only hides it: the text goes on in the
// second view, and closing that one then ends the program (view/second_view_win.cpp).
void onClose(HWND window) {
    if (secondViewOpen()) {
        ShowWindow(window, SW_HIDE);
        return;
    }
    restoreWindowForClose();
    DestroyWindow(window);
}

// The second view has closed: a main window that its own close only hid, the text going on in the
// second view, closes now (closing the last view ends the program); the display is kept on only while
// a view shows the moving text.
void onSecondViewClosed(HWND window) {
    if (!IsWindowVisible(window)) {
        onClose(window);
        return;
    }
    updateDisplayRequest();
}

// The save of the close: the shown document is the outgoing one.
void saveAsAtClose() {
    memcpy(documentState.previousDocumentName, documentState.documentName, sizeof documentState.documentName);
    if (!settingsStore.fields.profileName[0]) setStandardProfileName(settingsStore.fields);
    documentState.outgoingFormat = documentState.documentFormat;
    saveSettingsAtClose(documentState);
}

// The end of the Windows session (log-off, shutdown, restart) destroys no window: the process is
// ended after this returns, so the settings are saved here as a close saves them. Should the program
// go on after all (its window destroyed later), the close saves them once more.
void onEndSession(WPARAM ending) {
    if (ending) saveAsAtClose();
}

void onDestroy() {
    leaveTheRunningProgram(appState.mainWindow);  // a start from now on makes its own window
    closeSecondView();
    saveAsAtClose();
    tellOfUnsavedSettings();
    stopViewTimers();
    releaseTaskbar();
    if (viewState.lineTable.words) releaseDocument();
    DestroyMenu(appState.mainMenu);
    releaseCtl3d();
    releaseMainRecord(appState.mainWindow);
    PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == taskbarButtonCreatedMessage()) {
        onTaskbarButtonCreated();
        return 0;
    }
    switch (message) {
    case WM_CREATE: return onCreate(window);
    case WM_CLOSE: onClose(window); return 0;
    case WM_DESTROY: onDestroy(); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION: onEndSession(wParam); return 0;
    case WM_SIZE:
        onMainWindowSize(LOWORD(lParam), HIWORD(lParam));
        updateDisplayRequest();  // minimised, nothing moves
        return 0;
    case WM_DPICHANGED: onDpiChanged(window, wParam, *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_COMMAND:
        if (runCommand(LOWORD(wParam))) return 0;
        break;
    case WM_INITMENUPOPUP:
        if (HIWORD(lParam)) break;  // the window menu
        updateMenuMarks();
        return 0;
    case WM_DROPFILES: onDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case kOpenDroppedMessage: openDocument(OpenOrigin::Drop); return 0;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE: refreshWindowColours(true); break;
    case WM_COPYDATA: return onCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case kOpenHandedOverMessage: openHandedOver(); return 0;
    case kSecondViewClosedMessage: onSecondViewClosed(window); return 0;
    case WM_KEYDOWN: return onKeyDown(wParam);
    case WM_APPCOMMAND:
        if (onAppCommand(lParam)) return TRUE;
        break;
    case WM_MOUSEWHEEL: return onMouseWheel(wParam);
    case WM_VSCROLL:
        if (onVScroll(wParam)) return 0;
        break;
    case kHideCursorMessage: return hideCursor();
    case kViewClickMessage: return onViewClick(wParam != 0);
    }
    if (message != 0 && message == findDialogMessage()) return onFindDialogMessage(lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}
