// The second view's window: made and closed by its command, its keys handed to the main window, its
// own mirror, font size and full screen (view/second_view_win.h).
#include "view/second_view_win.h"

#include <new>

#include "res/resource.h"
#include "base/app_state_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/private_messages_win.h"
#include "view/second_picture_win.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

const char kSecondViewClass[] = "TevranoSecondView";
constexpr UINT_PTR kFollowTimer = 1;
constexpr UINT kFollowMs = 100;  // catches what no paint of the main view tells (a hidden main window)

// Null while no second view is open, and also while CreateWindowExA is still running, since
// toggleSecondView stores the handle after that call returns. Callers therefore test the result.
SecondView* record() {
    HWND window = viewHandles.secondView;
    return window ? reinterpret_cast<SecondView*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

// Keys, the wheel and the media keys go to the main window, whose commands run both views; the
// accelerators reach it from the message loop, whichever window has the focus.
LRESULT CALLBACK secondViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        auto* view = new (std::nothrow) SecondView;
        // Returning -1 makes CreateWindowExA destroy the window and return null, and
        // toggleSecondView then gives up.
        if (!view) return -1;
        view->window = window;
        view->screen = GetDC(window);
        view->fontHeight = mainFontHeight();
        view->table = LineTable();
        SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(view));
        SetTimer(window, kFollowTimer, kFollowMs, nullptr);
        return 0;
    }
    case WM_DESTROY: {
        KillTimer(window, kFollowTimer);
        releaseSecondView(reinterpret_cast<SecondView*>(GetWindowLongPtrA(window, GWLP_USERDATA)));
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        viewHandles.secondView = nullptr;
        // Posted, not sent, so the main window handles it after this destruction is over.
        if (appState.mainWindow) PostMessageA(appState.mainWindow, kSecondViewClosedMessage, 0, 0);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Nothing is drawn between the two calls. They mark the window as painted, without which
        // Windows would go on sending WM_PAINT; the picture itself comes from followMainViewIn.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (SecondView* view = record()) {
            // The picture on the screen no longer counts as drawn, so secondViewTop reports zeros
            // until the view is drawn again.
            view->drawn = false;
            followMainViewIn(*view);
        }
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
        if (wParam == kFollowTimer) followMainView();
        return 0;
    case WM_LBUTTONDBLCLK: toggleSecondViewFullScreen(); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_MOUSEWHEEL:
    // The main window's answer is passed back: for WM_APPCOMMAND it tells Windows whether the key
    // was handled.
    case WM_APPCOMMAND: return SendMessageA(appState.mainWindow, message, wParam, lParam);
    case WM_CLOSE: DestroyWindow(window); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void registerClass() {
    WNDCLASSA wc = {};
    // The class stays registered after the window closes, so a second opening finds it here.
    if (GetClassInfoA(appState.instance, kSecondViewClass, &wc)) return;
    // CS_OWNDC lets the context taken in WM_CREATE serve for the window's whole life. Without
    // CS_DBLCLKS no WM_LBUTTONDBLCLK would come, and a double click could not switch full screen.
    wc.style = CS_OWNDC | CS_DBLCLKS;
    wc.lpfnWndProc = secondViewProc;
    wc.hInstance = appState.instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconA(appState.instance, MAKEINTRESOURCEA(IDI_MAIN));
    wc.lpszClassName = kSecondViewClass;
    RegisterClassA(&wc);
}

}  // namespace

bool secondViewOpen() { return viewHandles.secondView != nullptr; }

void toggleSecondView() {
    if (secondViewOpen()) {
        closeSecondView();
        return;
    }
    registerClass();
    // Beside the main window, as large as its view; the user moves it to the monitor it is for.
    RECT main = {}, view = {};
    GetWindowRect(appState.mainWindow, &main);
    GetClientRect(appState.viewWindow, &view);
    // The wanted client area. A view without width or height gives 640 or 480 instead.
    RECT frame = {0, 0, view.right > 0 ? view.right : 640, view.bottom > 0 ? view.bottom : 480};
    // Grows the rectangle by the frame, so left and top go below zero and the size must be taken
    // as a difference: with 8-pixel borders an 800-pixel client area runs from -8 to 808, a window
    // 816 wide.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // Made without an owner, so it is not kept above the main window or minimized with it.
    viewHandles.secondView = CreateWindowExA(0, kSecondViewClass, "Tevrano", WS_OVERLAPPEDWINDOW, main.right,
                                             main.top, frame.right - frame.left, frame.bottom - frame.top,
                                             nullptr, nullptr, appState.instance, nullptr);
    if (!viewHandles.secondView) return;
    // Shown without activation, so the keyboard focus stays where it was. UpdateWindow then paints
    // at once, which needs the handle stored above because the paint finds its record through it.
    ShowWindow(viewHandles.secondView, SW_SHOWNA);
    UpdateWindow(viewHandles.secondView);
}

// WM_DESTROY clears the handle before DestroyWindow returns, so a repeated call does nothing.
void closeSecondView() {
    if (viewHandles.secondView) DestroyWindow(viewHandles.secondView);
}

bool secondViewActive() { return viewHandles.secondView && GetActiveWindow() == viewHandles.secondView; }

void mirrorSecondView(bool upsideDown) {
    SecondView* view = record();
    if (!view) return;
    uint8_t& mirror = upsideDown ? view->mirrorVertical : view->mirrorHorizontal;
    // 1 means mirrored; whatever else the field holds counts as not mirrored and becomes 1.
    mirror = mirror == 1 ? 0 : 1;
    followMainView();
}

bool secondViewMirrored(bool upsideDown) {
    SecondView* view = record();
    return view && (upsideDown ? view->mirrorVertical : view->mirrorHorizontal) == 1;
}

void stepSecondViewFont(int delta) {
    SecondView* view = record();
    if (!view) return;
    int32_t height = 0;
    // The record keeps the height as a positive number, while stepFontHeight takes and gives it
    // negative, as LOGFONT does for a character height. A stored 40 goes in as -40, and a result
    // of -44 is stored as 44. A failed step or a result of zero or more leaves the font alone.
    if (!stepFontHeight(-int32_t(view->fontHeight), int32_t(viewState.dpi), delta, height) || height >= 0)
        return;
    view->fontHeight = uint32_t(-height);
    followMainView();
}

void toggleSecondViewFullScreen() {
    SecondView* view = record();
    if (!view) return;
    HWND window = view->window;
    if (view->fullScreen) {
        view->fullScreen = false;
        // The framed style comes back before the saved placement, so that the placement is applied
        // to a framed window.
        SetWindowLongA(window, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        view->placement.length = sizeof view->placement;
        SetWindowPlacement(window, &view->placement);
        // Moves and sizes nothing; SWP_FRAMECHANGED makes Windows work out the frame again after
        // the style change.
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        return;
    }
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    // Asked before anything is changed, so a failure leaves the window as it was.
    if (!GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    view->placement.length = sizeof view->placement;
    // Saved while the window still has its frame; this is what the way back restores, a maximized
    // state included.
    GetWindowPlacement(window, &view->placement);
    view->fullScreen = true;
    SetWindowLongA(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    // The whole monitor, not its work area, so the taskbar is covered too. Coordinates may be
    // negative on a monitor left of the primary one: from -1920 to 0 the width is still 1920.
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

void followMainView() {
    if (SecondView* view = record()) followMainViewIn(*view);
}

SecondViewTop secondViewTop() {
    SecondViewTop top;
    SecondView* view = record();
    // Besides a missing window or picture, a position past the end of the table gives zeros, so
    // the lookups below stay within its lines.
    if (!view || !view->drawn || view->at.line >= lineCount(view->table)) return top;
    top.lineStart = lineStart(view->table, view->at.line);
    top.lineEnd = lineEnd(view->table, view->at.line, documentText.textLength);
    top.rowsGone = view->at.rowsGone;
    top.lineHeight = view->inputs.lineHeight;
    return top;
}
