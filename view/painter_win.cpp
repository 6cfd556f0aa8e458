// The paint routine: every line from firstLine down, justified, the text running on from its last line
// to its first while autoscroll is on. Every pixel of the view is painted here; nothing is erased by
// the system.
#include <cstdlib>

#include "app/app_state_win.h"
#include "view/justify.h"
#include "view/line_table.h"
#include "view/view_win.h"

namespace {

constexpr WPARAM kAutoscrollButton = 107;

bool reserveAdvances(uint32_t count) {
    if (count <= viewState.advancesCapacity) return true;
    uint32_t capacity = count < 1024 ? 1024 : count;
    if (capacity > SIZE_MAX / sizeof(int32_t)) return false;
    auto* grown = static_cast<int32_t*>(malloc(capacity * sizeof(int32_t)));
    if (!grown) return false;
    free(viewState.advances);
    viewState.advances = grown;
    viewState.advancesCapacity = capacity;
    return true;
}

}  // namespace

void drawLine(uint32_t start, uint32_t end, int32_t y) {
    const uint8_t* line = documentText.text + start;
    viewState.lineLength = end - start;
    if (viewState.lineLength >= 2 && line[viewState.lineLength - 2] == 13 && line[viewState.lineLength - 1] == 10) {
        viewState.lineLength -= 2;
        viewState.paragraphEnd = true;
    }
    const Rect& client = viewState.clientRect;
    RECT clip = {0, y > viewState.marginTop ? y : viewState.marginTop, client.right, y + LONG(viewState.lineHeight)};
    if (clip.bottom > client.bottom - viewState.marginBottom) clip.bottom = client.bottom - viewState.marginBottom;

    if (!reserveAdvances(viewState.lineLength)) viewState.lineLength = viewState.advancesCapacity;
    int32_t textWidth = client.right - viewState.marginLeft - viewState.marginRight;
    justifyLine(line, viewState.lineLength, viewState.paragraphEnd, charWidths, textWidth, viewState.advances);
    ExtTextOutA(appState.viewDC, viewState.marginLeft, y, ETO_CLIPPED | ETO_OPAQUE, &clip,
                reinterpret_cast<const char*>(line), viewState.lineLength, reinterpret_cast<INT*>(viewState.advances));
}

void paintView() {
    uint8_t idle = kIdle;
    if (!viewState.busy.compare_exchange_strong(idle, kPainting)) return;  // stays invalid; painted after the step
    if (!viewState.documentReady) {
        releaseBusy();
        return;
    }
    HWND view = appState.viewWindow;
    HDC dc = appState.viewDC;
    GetClientRect(view, reinterpret_cast<RECT*>(&viewState.clientRect));
    PAINTSTRUCT paint;
    BeginPaint(view, &paint);
    HBRUSH brush = CreateSolidBrush(viewState.backColor);
    HGDIOBJ previousBrush = SelectObject(dc, brush);

    const Rect& client = viewState.clientRect;
    RECT top = {0, 0, client.right, viewState.marginTop};
    FillRect(dc, &top, brush);
    if (viewState.marginBottom != 0) {
        RECT bottom = {0, client.bottom - viewState.marginBottom, client.right, client.bottom};
        FillRect(dc, &bottom, brush);
    }
    SetBkColor(dc, viewState.backColor);

    uint32_t height = uint32_t(client.bottom) - uint32_t(viewState.marginTop) - uint32_t(viewState.marginBottom);
    viewState.visibleLines = viewState.lineHeight ? height / viewState.lineHeight : 0;
    uint32_t n = viewState.scrollMode == Wave ? viewState.visibleLines : viewState.visibleLines + 2;
    if (viewState.visibleLines == 0) {
        viewState.visibleLines = 1;
        n = 1;
    }

    int32_t y = viewState.firstLineY;
    uint32_t next = viewState.firstLine;
    const LineTable& table = viewState.lineTable;
    uint32_t count = viewState.lineCount;
    for (uint32_t i = 0; i < n && count > 0; ++i) {
        if (viewState.wrapped) {
            if (!viewState.autoscrollOn) break;
            if (viewState.visibleLines >= count) {
                PostMessageA(appState.panelWindow, WM_COMMAND, kAutoscrollButton, 0);
                break;
            }
            viewState.wrapped = false;
            next = 0;
        }
        if (next >= count) break;  // a first line past the end (a table shorter than the placement)
        uint32_t start = lineStart(table, next);
        uint32_t end = lineEnd(table, next, documentText.textLength);
        if (next == count - 1) {
            viewState.wrapped = true;
            viewState.paragraphEnd = true;
        }
        drawLine(start, end, y);
        y += int32_t(viewState.lineHeight);
        ++next;
    }

    RECT rest = {0, y, client.right, client.bottom};
    FillRect(dc, &rest, brush);
    SelectObject(dc, previousBrush);
    DeleteObject(brush);
    viewState.wrapped = false;
    releaseBusy();
    EndPaint(view, &paint);
}
