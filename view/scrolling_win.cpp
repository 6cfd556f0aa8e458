// The scroll operations wired to the view, and the Wave mode's in-place line steps.
#include "view/scrolling_win.h"

#include "base/app_state_win.h"
#include "view/autoscroll.h"
#include "view/autoscroll_win.h"
#include "view/busy_win.h"
#include "view/line_table.h"
#include "view/mirror_win.h"
#include "view/painter_win.h"
#include "view/position_win.h"
#include "view/view_records_win.h"
#include "view/window_colours_win.h"

namespace {

bool waveMode() { return effectiveScrollMode(viewState.scrollMode) == Wave; }
// Both conditions are needed for a line step to go to the in-place routines; in the Wave mode with
// autoscroll off it scrolls like the other modes.
bool waveStepping() { return waveMode() && viewState.autoscrollOn; }

// Also moves the reading position to the line it writes. The caller tests step.drawLine first,
// which keeps line below lineCount.
void drawWaveRow(uint32_t line, int32_t y) {
    uint32_t start = lineStart(viewState.lineTable, line);
    viewState.topLineOffset = start;
    drawLine(start, lineEnd(viewState.lineTable, line, documentText.textLength), y,
             line + 1 == viewState.lineCount);
}

void strokeMarker(COLORREF colour) {
    HDC dc = appState.viewDC;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    // Mirrored, the marker is where the picture's flip puts it: its row counted from the bottom when
    // upside down; left to right the line's pixels map onto themselves.
    MoveToEx(dc, viewState.waveMarker[0].x, shownRow(viewState.waveMarker[0].y, viewState.clientRect),
             nullptr);
    LineTo(dc, viewState.waveMarker[1].x, shownRow(viewState.waveMarker[1].y, viewState.clientRect));
    SelectObject(dc, previous);
    DeleteObject(pen);
}

void moveMarker(int32_t y) {
    strokeMarker(shownBackColor());
    viewState.waveMarker[0] = {3, y};
    viewState.waveMarker[1] = {viewState.clientRect.right - 3, y};
    strokeMarker(RGB(0, 0, 0));
}

// One Wave line step, down or up, under busy. At the end of the text (down) autoscroll stops and the
// view is drawn anew; back at the top (up) the marker goes and the view is drawn anew; otherwise the
// line that comes in is written into its row and the marker moves under it.
void waveLineStepBy(bool down) {
    claimBusy();
    viewState.firstLineY = viewState.marginTop;
    fetchClientRect();
    WaveStep step = (down ? waveLineDown : waveLineUp)(
        viewState.firstLine, viewState.waveRow, viewState.waveNextLine, viewState.lineCount,
        viewState.visibleLines, viewState.lineHeight, viewState.marginTop);
    if (step.endReached) {
        releaseBusy();
        killAutoscrollTimer();
        refreshPosition();
        return;
    }
    if (step.backAtStart) {
        strokeMarker(shownBackColor());
        releaseBusy();
        InvalidateRect(appState.viewWindow, nullptr, FALSE);
        return;
    }
    if (step.drawLine) drawWaveRow(step.line, step.rowY);
    moveMarker(step.markerY);
    releaseBusy();
}

}  // namespace

void scrollView(ScrollOperation operation, int32_t trackPosition) {
    claimBusy();
    viewState.firstLineY = viewState.marginTop;
    bool page = operation == kScrollPageUp || operation == kScrollPageDown;
    if (waveMode() &&
        (operation == kScrollPageDown || (operation == kScrollPageUp && viewState.firstLine != 0)))
        viewState.waveRow = 1;
    ScrollTarget target = scrollTarget(operation, viewState.firstLine, viewState.lineCount,
                                       viewState.visibleLines, trackPosition);
    if (target.moved) {
        viewState.firstLine = target.firstLine;
        if (page) viewState.waveNextLine = waveNextLineAfterMove(viewState.firstLine, viewState.visibleLines);
        followTopLine(viewState);
    }
    releaseBusy();
    if (target.moved) refreshPosition();
}

void scrollLineUp() {
    if (viewState.firstLine != 0 && waveStepping()) return waveLineStepBy(false);
    scrollView(kScrollLineUp);
}

void scrollLineDown() {
    if (waveLineStep()) return;
    scrollView(kScrollLineDown);
}

void scrollPageUp() { scrollView(kScrollPageUp); }
void scrollPageDown() { scrollView(kScrollPageDown); }
void scrollHome() { scrollView(kScrollHome); }
void scrollEnd() { scrollView(kScrollEnd); }

bool onVScroll(WPARAM request) {
    if (!viewState.documentReady) return false;
    switch (LOWORD(request)) {
    case SB_LINEUP: scrollLineUp(); break;
    case SB_LINEDOWN: scrollLineDown(); break;
    case SB_PAGEUP: scrollPageUp(); break;
    case SB_PAGEDOWN: scrollPageDown(); break;
    case SB_THUMBTRACK: {
        // The message itself carries 16 bits of the position, too few for a text of more than
        // 65,535 lines; SIF_TRACKPOS gives all 32.
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(appState.scrollBar, SB_CTL, &info);
        scrollView(kScrollThumbTrack, info.nTrackPos);
        break;
    }
    }
    // Other requests, such as SB_ENDSCROLL, count as handled though nothing is done for them.
    return true;
}

bool waveLineStep() {
    if (!waveStepping()) return false;
    waveLineStepBy(true);
    return true;
}
