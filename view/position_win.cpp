// The position display: how far into the text the top line is, in the panel's field 402.
#include "view/app_state_win.h"
#include "res/resource.h"
#include "view/scrolling.h"
#include "view/view_win.h"

void showPosition() {
    uint32_t percent = positionPercent(viewState.lineTable, viewState.lineCount, viewState.firstLine,
                                       viewState.visibleLines, documentText.textLength);
    char text[12];
    formatPercent(percent, text);
    SetDlgItemTextA(appState.panelWindow, IDC_PANEL_POSITION, text);
}
