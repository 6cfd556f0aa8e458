// The paint routine: every line from firstLine down, justified, the text running on from its last line
// to its first while autoscroll is on. Every pixel of the view is painted here; nothing is erased by
// the system.
//
// A full repaint of a large view takes longer than the shortest tick period, so a paint that follows
// nothing but autoscroll ticks moves the pixels already on screen up instead and draws only the rows
// the ticks brought into view. The tick asks for just those rows; the paint takes the short way only
// when they are all that is invalid and the view is otherwise as the last paint left it, and draws
// the rows with the same steps as a full repaint, clipped to them, so the picture is the same pixel
// for pixel. Any other change invalidates more and gets a full repaint.
#include <cstdlib>

#include "app/app_state_win.h"
#include "view/autoscroll.h"
#include "view/justify.h"
#include "view/line_table.h"
#include "view/view_win.h"

namespace {

constexpr WPARAM kAutoscrollButton = 107;
constexpr uint32_t kMostMovedRows = 64;  // ticks missed by the painter beyond this: a full repaint

// What the last paint showed: every input of the picture. Only firstLine and firstLineY may have
// moved on since, by whole tick steps, for the picture to be moved instead of drawn again.
struct PaintedView {
    bool valid = false;
    uint32_t firstLine = 0;
    int32_t firstLineY = 0;
    const uint32_t* lineWords = nullptr;
    uint32_t lineCount = 0;
    const uint8_t* text = nullptr;
    uint32_t textLength = 0;
    Rect client;
    int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    uint32_t lineHeight = 0;
    uint32_t textColor = 0, backColor = 0;
    void* font = nullptr;
    uint32_t scrollMode = 0;
    bool autoscrollOn = false;
};
PaintedView painted;

PaintedView currentView() {
    PaintedView v;
    v.valid = true;
    v.firstLine = viewState.firstLine;
    v.firstLineY = viewState.firstLineY;
    v.lineWords = viewState.lineTable.words;
    v.lineCount = viewState.lineCount;
    v.text = documentText.text;
    v.textLength = documentText.textLength;
    v.client = viewState.clientRect;
    v.marginLeft = viewState.marginLeft;
    v.marginTop = viewState.marginTop;
    v.marginRight = viewState.marginRight;
    v.marginBottom = viewState.marginBottom;
    v.lineHeight = viewState.lineHeight;
    v.textColor = viewState.textColor;
    v.backColor = viewState.backColor;
    v.font = viewState.font;
    v.scrollMode = viewState.scrollMode;
    v.autoscrollOn = viewState.autoscrollOn;
    return v;
}

bool sameApartFromPosition(const PaintedView& a, const PaintedView& b) {
    return a.lineWords == b.lineWords && a.lineCount == b.lineCount && a.text == b.text &&
           a.textLength == b.textLength && a.client.left == b.client.left && a.client.top == b.client.top &&
           a.client.right == b.client.right && a.client.bottom == b.client.bottom && a.marginLeft == b.marginLeft &&
           a.marginTop == b.marginTop && a.marginRight == b.marginRight && a.marginBottom == b.marginBottom &&
           a.lineHeight == b.lineHeight && a.textColor == b.textColor && a.backColor == b.backColor &&
           a.font == b.font && a.scrollMode == b.scrollMode && a.autoscrollOn == b.autoscrollOn;
}

// The text band: between the top and the bottom margin, where the lines move.
RECT textBand(const Rect& client) {
    return RECT{0, viewState.marginTop, client.right, client.bottom - viewState.marginBottom};
}

// How many one-pixel tick steps lead from the painted picture to the view now: 0 when the picture
// cannot simply be moved (anything else changed, no step, more steps than rows to keep, a mode whose
// lines do not follow each other pixel for pixel).
uint32_t ticksSincePainted() {
    PaintedView now = currentView();
    if (!painted.valid || !sameApartFromPosition(painted, now)) return 0;
    if (effectiveScrollMode(now.scrollMode) != Smooth || now.lineHeight == 0) return 0;
    RECT band = textBand(now.client);
    int32_t height = band.bottom - band.top;
    uint32_t firstLine = painted.firstLine;
    int32_t firstLineY = painted.firstLineY;
    for (uint32_t steps = 1; steps <= kMostMovedRows && int32_t(steps) < height; ++steps) {
        autoscrollStep(firstLine, firstLineY, now.lineHeight, now.marginTop, lineCount(viewState.lineTable));
        if (firstLine == now.firstLine && firstLineY == now.firstLineY) return steps;
    }
    return 0;
}

// True when the update region is exactly `rect`.
bool updateRegionIs(HWND view, const RECT& rect) {
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    HRGN expected = CreateRectRgnIndirect(&rect);
    bool same = GetUpdateRgn(view, update, FALSE) != ERROR && EqualRgn(update, expected);
    DeleteObject(update);
    DeleteObject(expected);
    return same;
}

// Before the paint begins: either the picture moves up by the ticks since the last paint and only
// the rows they bring into view are left invalid, or the whole view is made invalid.
void prepareRepaint(HWND view, HDC dc) {
    RECT rows;
    uint32_t steps = ticksSincePainted();
    if (steps && tickRows(&rows) && updateRegionIs(view, rows)) {
        RECT band = textBand(viewState.clientRect);
        HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
        ScrollDC(dc, 0, -int(steps), &band, &band, uncovered, nullptr);
        // What the move uncovered is drawn: the rows the ticks bring into view, and any part of the
        // band whose pixels could not be moved (one another window covers).
        InvalidateRgn(view, uncovered, FALSE);
        DeleteObject(uncovered);
        return;
    }
    InvalidateRect(view, nullptr, FALSE);
}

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

// One line, as drawLine describes it, inside the paint routine.
void drawLineInPaint(uint32_t start, uint32_t end, int32_t y) {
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

// A line that lies wholly outside the rows being painted needs no drawing; it only has to pass
// through the line bookkeeping.
bool lineMisses(int32_t y, const RECT& paintRows) {
    return y + int32_t(viewState.lineHeight) <= paintRows.top || y >= paintRows.bottom;
}

}  // namespace

bool tickRows(RECT* rows) {
    const Rect& client = viewState.clientRect;
    RECT band = textBand(client);
    if (band.bottom - band.top < 2 || client.right <= 0) return false;
    *rows = RECT{0, band.bottom - 1, client.right, band.bottom};
    return true;
}

void drawLine(uint32_t start, uint32_t end, int32_t y) {
    // Drawn outside the paint (the Wave mode's line steps): the picture is no longer the last paint's.
    painted.valid = false;
    drawLineInPaint(start, end, y);
}

void paintView() {
    uint8_t idle = kIdle;
    if (!viewState.busy.compare_exchange_strong(idle, kPainting)) return;  // stays invalid; painted after the step
    if (!viewState.documentReady) {
        painted.valid = false;
        releaseBusy();
        return;
    }
    HWND view = appState.viewWindow;
    HDC dc = appState.viewDC;
    GetClientRect(view, reinterpret_cast<RECT*>(&viewState.clientRect));
    prepareRepaint(view, dc);
    PAINTSTRUCT paint;
    BeginPaint(view, &paint);
    // The view's own device context keeps a brush of its own colour: the margins and the rows below
    // the last line are filled with it, without a brush made and deleted on every tick's paint.
    auto brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, viewState.backColor);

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
        if (lineMisses(y, paint.rcPaint)) {
            viewState.paragraphEnd = false;  // as the justification leaves it
        } else {
            drawLineInPaint(start, end, y);
        }
        y += int32_t(viewState.lineHeight);
        ++next;
    }

    RECT rest = {0, y, client.right, client.bottom};
    FillRect(dc, &rest, brush);
    viewState.wrapped = false;
    painted = currentView();
    releaseBusy();
    EndPaint(view, &paint);
}
