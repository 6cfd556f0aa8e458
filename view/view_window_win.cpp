#include "view/view_window_win.h"

#include "res/resource.h"
#include "base/app_state_win.h"
#include "view/autoscroll_win.h"
#include "view/fullscreen_win.h"
#include "view/painter_win.h"
#include "view/prompter_commands_win.h"
#include "view/second_view_win.h"
#include "view/view_records_win.h"

namespace {

// The view's left click: restarts the mouse-idle timer and tells the main window which half of the
// view it was in (kViewClickMessage), which pages with the click-scrolling option on.
void onViewClick(int y) {
    restartIdleTimer();
    RECT client = {};
    GetClientRect(appState.viewWindow, &client);
    SendMessageA(appState.mainWindow, kViewClickMessage, y < client.bottom / 2, 0);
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
    case WM_CREATE: return makePainter() ? 0 : -1;
    case WM_DESTROY: releasePainter(); return 0;
    // The second view follows every picture of the main view, the tick paints' too.
    case WM_PAINT:
        paintView();
        followMainView();
        return 0;
    case kTickPaintMessage:
        paintTicks();
        followMainView();
        return 0;
    case kToggleAutoscrollMessage: toggleAutoscroll(); return 0;
    // A drop is an open request, which the main window handles.
    case WM_DROPFILES: return SendMessageA(appState.mainWindow, WM_DROPFILES, wParam, lParam);
    case WM_MOUSEMOVE:
        restartIdleTimer();
        if (GetCapture() == window) placeReadingLine(pictureRow(short(HIWORD(lParam))));
        trackMenuStrip(short(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        // A press on the reading line drags it; anywhere else it is a click.
        if (onReadingLine(pictureRow(short(HIWORD(lParam))))) {
            SetCapture(window);
            restartIdleTimer();
        } else {
            onViewClick(short(HIWORD(lParam)));
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == window) ReleaseCapture();
        return 0;
    case WM_TIMER:
        if (onCountdownTimer(wParam)) return 0;
        break;
    case WM_CLOSE: DestroyWindow(window); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
