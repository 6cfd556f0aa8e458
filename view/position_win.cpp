#include "view/position_win.h"

#include "res/resource.h"
#include "base/app_state_win.h"
#include "view/scrolling.h"
#include "view/view_records_win.h"

void setScrollBar(UINT page) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = int(viewState.lineCount);
    info.nPage = page;
    info.nPos = int(viewState.firstLine);
    SetScrollInfo(appState.scrollBar, SB_CTL, &info, TRUE);
}

void showPosition() {
    uint32_t percent = positionPercent(viewState.lineTable, viewState.lineCount, viewState.firstLine,
                                       viewState.visibleLines, documentText.textLength);
    char text[12];
    formatPercent(percent, text);
    SetDlgItemTextA(appState.panelWindow, IDC_PANEL_POSITION, text);
}

void refreshPosition() {
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
    setScrollBar(viewState.visibleLines);
    showPosition();
}
