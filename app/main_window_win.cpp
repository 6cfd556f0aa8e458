#include "app/main_window_win.h"

#include <cstdio>

#include "app/app_state_win.h"
#include "app/command_line.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/view_win.h"

namespace {

constexpr int kViewId = 1, kScrollBarId = 2;
constexpr int kPanelTemplate = 510;
constexpr int kEncodingMenu = 1;

INT_PTR CALLBACK panelProcedure(HWND, UINT, WPARAM, LPARAM);

void createChildren(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    registerViewClass();
    appState.viewWindow = CreateWindowExA(WS_EX_ACCEPTFILES, kViewClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0,
                                          0, client.right, client.bottom, window, HMENU(kViewId), appState.instance,
                                          nullptr);
    UpdateWindow(appState.viewWindow);
    appState.viewDC = GetDC(appState.viewWindow);
    appState.panelWindow = CreateDialogParamA(appState.instance, MAKEINTRESOURCEA(kPanelTemplate), window,
                                              panelProcedure, 0);
    appState.scrollBar = CreateWindowExA(0, "SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT,
                                         client.right - kScrollBarWidth, 0, client.right, client.bottom, window,
                                         HMENU(kScrollBarId), appState.instance, nullptr);
    UpdateWindow(appState.scrollBar);
}

void setTitle(const char* documentName) {
    snprintf(appState.windowTitle, sizeof appState.windowTitle, "%s - %s", kProductName, documentName);
    SetWindowTextA(appState.mainWindow, appState.windowTitle);
}

void onCommandLine() {
    char programPath[256] = {};
    GetModuleFileNameA(nullptr, programPath, sizeof programPath);
    const char* line = appState.commandLine ? appState.commandLine : GetCommandLineA();
    if (!parseCommandLine(line, programPath, appState.programDir, appState.currentPath)) return;
    documentState.commandLineRequest = true;
}

LRESULT onCreate(HWND window) {
    appState.mainWindow = window;
    createChildren(window);
    markEncoding(0);
    resetViewDefaults();
    selectViewFont();
    showBanner();
    SetFocus(window);
    setTitle("Без имени");
    onCommandLine();
    return 0;
}

void onClose(HWND window) { DestroyWindow(window); }

void onDestroy() {
    memcpy(documentState.previousDocumentName, documentState.documentName, sizeof documentState.documentName);
    if (viewState.lineTable.words) releaseDocument();
    DestroyMenu(appState.mainMenu);
    releaseCtl3d();
    PostQuitMessage(0);
}

// One entry per command; the accelerator numbers (command + 200) arrive here as their menu commands.
bool onCommand(WORD command) {
    if (command >= 300 && command < 400) command = WORD(command - 200);
    switch (command) {
    case CMD_EXIT: SendMessageA(appState.mainWindow, WM_CLOSE, 0, 0); return true;
    case CMD_CHANGE_FONT: chooseViewFont(); return true;
    case CMD_INCREASE_FONT: stepFont(+1); return true;
    case CMD_DECREASE_FONT: stepFont(-1); return true;
    case CMD_CHANGE_BACKGROUND: chooseBackground(); return true;
    }
    return false;
}

INT_PTR CALLBACK panelProcedure(HWND panel, UINT message, WPARAM, LPARAM) {
    if (!appState.panelWindow) appState.panelWindow = panel;
    return message == WM_INITDIALOG;
}

}  // namespace

void markEncoding(int position) {
    HMENU encodings = GetSubMenu(appState.mainMenu, kEncodingMenu);
    for (int i = 0; i < 4; ++i)
        CheckMenuItem(encodings, UINT(i), MF_BYPOSITION | (i == position ? MF_CHECKED : MF_UNCHECKED));
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return onCreate(window);
    case WM_CLOSE: onClose(window); return 0;
    case WM_DESTROY: onDestroy(); return 0;
    case WM_SIZE: onMainWindowSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_COMMAND:
        if (onCommand(LOWORD(wParam))) return 0;
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
