// Autoscroll benchmark (not a test: its figures depend on the machine). Runs the real multimedia timer
// at speed 20 for a few seconds on a view of 1920 x 1080 pixels in a 16-pixel font and reports the
// ticks per second the rate field shows, the pixels the text actually moved per second, and the time
// one full repaint takes. Run under Wine on a display of at least that size, e.g.
//   scripts/wine-run build/win32/tests/win32/autoscroll_bench.exe [seconds [width height]]
// A smaller view (e.g. 600 300) shows what the timer alone reaches when painting is cheap.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/panel_win.h"
#include "view/view_records_win.h"
#include "view/busy_win.h"
#include "view/font_layout_win.h"

namespace {

std::string paragraphs(int count) {
    const char* words[] = {"Мороз",     "и",    "солнце;",    "день",  "чудесный!",  "Еще",      "ты",
                           "дремлешь,", "друг", "прелестный", "Пора,", "красавица,", "проснись:"};
    std::string text;
    for (int p = 0; p < count; ++p) {
        for (int w = 0; w < 120; ++w) text += std::string(words[(p * 7 + w) % 13]) + (w + 1 < 120 ? " " : "");
        text += "\r\n";
    }
    return text;
}

double nowMs() {
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

uint64_t pixelsMoved(uint32_t fromLine, int32_t fromY, uint32_t toLine, int32_t toY) {
    int64_t lines = int64_t(toLine) - int64_t(fromLine);
    if (lines < 0) lines += viewState.lineCount;  // wrapped to the first line
    return uint64_t(lines * int64_t(viewState.lineHeight) + (fromY - toY));
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? atoi(argv[1]) : 6;
    if (seconds < 3) seconds = 3;
    int width = argc > 3 ? atoi(argv[2]) : 1920, height = argc > 3 ? atoi(argv[3]) : 1080;
    if (width < 100 || height < 100) width = 1920, height = 1080;
    TempFolder folder;
    if (!startMainWindow(folder.path)) {
        fprintf(stderr, "no main window\n");
        return 1;
    }
    // The whole screen for the view, as in full screen: no frame, no menu, no scroll bar beside it.
    SetMenu(appState.mainWindow, nullptr);
    SetWindowLongA(appState.mainWindow, GWL_STYLE, LONG(WS_POPUP | WS_VISIBLE));
    viewState.scrollBarWidth = 0;
    SetWindowPos(appState.mainWindow, HWND_TOP, -1, -1, width + 2, height + 2,
                 SWP_FRAMECHANGED);  // the view has a border
    pumpMessages(100);
    viewState.logFont.height = -16;
    applyFont();
    installText(paragraphs(400));
    RECT client;
    GetClientRect(appState.viewWindow, &client);
    printf("view %ld x %ld pixels, line height %u, %u lines, %u visible\n", client.right, client.bottom,
           viewState.lineHeight, viewState.lineCount, viewState.visibleLines);

    // One paint is what every tick costs the user-interface thread.
    const int paints = 200;
    double start = nowMs();
    for (int i = 0; i < paints; ++i) {
        InvalidateRect(appState.viewWindow, nullptr, FALSE);
        UpdateWindow(appState.viewWindow);
    }
    GdiFlush();
    double paintMs = (nowMs() - start) / paints;
    printf("paint of the full view: %.3f ms (%d paints)\n", paintMs, paints);

    viewState.speed = 20;
    setSpeedTrackbar();
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
    claimBusy();
    uint32_t line0 = viewState.firstLine;
    int32_t y0 = viewState.firstLineY;
    releaseBusy();
    double runStart = nowMs();
    char last[16] = {};
    while (nowMs() - runStart < seconds * 1000.0) {
        pumpMessages(20);
        char rate[16] = {};
        GetDlgItemTextA(appState.panelWindow, IDC_PANEL_RATE, rate, sizeof rate);
        if (strcmp(rate, last) != 0 && rate[0]) {
            printf("rate field after %.1f s: %s ticks per second\n", (nowMs() - runStart) / 1000.0, rate);
            strcpy(last, rate);
        }
    }
    claimBusy();
    uint64_t moved = pixelsMoved(line0, y0, viewState.firstLine, viewState.firstLineY);
    releaseBusy();
    double elapsed = (nowMs() - runStart) / 1000.0;
    printf("text moved %llu pixels in %.2f s: %.1f pixels (steps) per second at a 10 ms period\n",
           static_cast<unsigned long long>(moved), elapsed, double(moved) / elapsed);
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
    return closeMainWindow() == 0 ? 0 : 1;
}
