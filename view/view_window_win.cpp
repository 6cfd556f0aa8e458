#include "view/view_window_win.h"

#include "res/resource.h"
#include "base/app_state_win.h"
#include "view/autoscroll_win.h"
#include "view/fullscreen_win.h"
#include "view/painter_win.h"
#include "view/view_records_win.h"

namespace {

// The view's left click: restarts the mouse-idle timer and, with click scrolling on, pages up (upper
// half) or down (lower half) through the main window's keys. Only a stored 1 counts as on (a damaged
// settings value stays off).
void onViewClick(int y) {
    restartIdleTimer();
    if (viewState.clickScrolling != 1) return;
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
    case kToggleAutoscrollMessage: toggleAutoscroll(); return 0;
    // A drop is an open request, which the main window handles.
    case WM_DROPFILES: return SendMessageA(appState.mainWindow, WM_DROPFILES, wParam, lParam);
    case WM_MOUSEMOVE:
        restartIdleTimer();
        trackMenuStrip(short(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDOWN: onViewClick(short(HIWORD(lParam))); return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
