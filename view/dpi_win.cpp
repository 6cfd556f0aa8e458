#include "view/dpi_win.h"

#include "view/layout.h"
#include "view/view_records_win.h"

namespace {

using DpiForWindow = UINT(WINAPI*)(HWND);
using MetricsForDpi = int(WINAPI*)(int, UINT);

// Looked up at each call: the calls are few (a window's creation, a change of resolution, the menu
// strip's placing), and nothing is kept.
template <typename Function> Function user32Function(const char* name) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                  : nullptr;
}

}  // namespace

UINT screenDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : kBaseDpi;
}

UINT windowDpi(HWND window) {
    const auto dpiForWindow = user32Function<DpiForWindow>("GetDpiForWindow");
    UINT dpi = dpiForWindow && window ? dpiForWindow(window) : 0;
    return dpi ? dpi : screenDpi();
}

int systemMetricForDpi(int index, UINT dpi) {
    const auto metricsForDpi = user32Function<MetricsForDpi>("GetSystemMetricsForDpi");
    if (metricsForDpi) return metricsForDpi(index, dpi);
    return scaleForDpi(GetSystemMetrics(index), screenDpi(), dpi);
}

int viewPixels(int pixelsAt96) { return scaleForDpi(pixelsAt96, kBaseDpi, viewState.dpi); }
