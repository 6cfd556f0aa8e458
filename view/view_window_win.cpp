#include "view/view_window_win.h"

#include <shellapi.h>

#include "app/ansi_path_win.h"
#include "app/messages_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "view/app_state_win.h"
#include "view/autoscroll_win.h"
#include "view/fullscreen_win.h"
#include "view/painter_win.h"
#include "view/view_records_win.h"

namespace {

void onDropFiles(HDROP drop) {
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    if (count != 1) {
        DragFinish(drop);  // released on this way out too: the handle is the program's to free
        MessageBoxA(appState.mainWindow, "Программа может открыть одновременно только один файл!",
                    kMessageCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // currentPath holds 255 characters; a longer path is refused before it reaches currentPath, which
    // keeps the shown document's path, and the message names it whole. The name is taken in UTF-16,
    // whole, and then kept as the program keeps paths; currentPath changes only when it is kept.
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (length >= kCurrentPathSize) {
        auto* refused = static_cast<wchar_t*>(calloc(length + 1, sizeof(wchar_t)));
        if (refused) DragQueryFileW(drop, 0, refused, length + 1);
        DragFinish(drop);
        showMessageFor(kMessageCannotOpen, MB_OK | MB_ICONHAND, refused ? refused : L"");
        free(refused);
        return;
    }
    wchar_t path[kCurrentPathSize];
    DragQueryFileW(drop, 0, path, kCurrentPathSize);
    DragFinish(drop);
    char kept[kCurrentPathSize];
    if (!keepPath(path, kept, sizeof kept)) {
        refuseUnkeptPath(path);
        return;
    }
    memcpy(appState.currentPath, kept, sizeof kept);
    documentState.dropRequest = true;
    PostMessageA(appState.mainWindow, WM_COMMAND, CMD_OPEN, 0);
}

// The view's left click: restarts the mouse-idle timer and, with click scrolling on, pages up (upper
// half) or down (lower half) through the main window's keys. Only a stored 1 counts as on (a damaged
// settings value stays off).
void onViewClick(int y) {
    restartIdleTimer();
    if (options.clickScrolling != 1) return;
    RECT client = {};
    GetClientRect(appState.viewWindow, &client);
    WPARAM key = y < client.bottom / 2 ? VK_PRIOR : VK_NEXT;
    PostMessageA(appState.mainWindow, WM_KEYDOWN, key, 0);
    PostMessageA(appState.mainWindow, WM_KEYUP, key, 0);
}

}  // namespace

void registerViewClass() {
    WNDCLASSA wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = viewWindowProc;
    wc.hInstance = appState.instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kViewClassName;
    RegisterClassA(&wc);
}

LRESULT CALLBACK viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: releasePainter(); return 0;
    case WM_PAINT: paintView(); return 0;
    case kTickPaintMessage: paintTicks(); return 0;
    case WM_DROPFILES: onDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_MOUSEMOVE:
        restartIdleTimer();
        trackMenuStrip(short(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDOWN: onViewClick(short(HIWORD(lParam))); return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
