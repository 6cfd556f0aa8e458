// The position display: how far into the text the top line is, in the panel's field 402.
#include <cstdio>

#include "app/app_state_win.h"
#include "view/line_table.h"
#include "view/view_win.h"

namespace {
constexpr int kPositionField = 402;
}

void showPosition() {
    uint32_t percent = 100;
    if (uint64_t(viewState.firstLine) + viewState.visibleLines <= viewState.lineCount && documentText.textLength &&
        viewState.firstLine < viewState.lineCount)
        percent = uint32_t(uint64_t(lineStart(viewState.lineTable, viewState.firstLine)) * 100 / documentText.textLength);
    char text[16];
    snprintf(text, sizeof text, "%u%%", percent);
    SetDlgItemTextA(appState.panelWindow, kPositionField, text);
}
