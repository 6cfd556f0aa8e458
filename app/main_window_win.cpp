#include "app/main_window_win.h"

#include "app/app_state_win.h"

namespace {

LRESULT onCreate(HWND window) {
    appState.mainWindow = window;
    return 0;
}

void onClose(HWND window) { DestroyWindow(window); }

void onDestroy() {
    releaseCtl3d();
    PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return onCreate(window);
    case WM_CLOSE: onClose(window); return 0;
    case WM_DESTROY: onDestroy(); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
