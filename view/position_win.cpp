#include "view/position_win.h"

#include "res/resource.h"
#include "base/app_state_win.h"
#include "view/reading_note_win.h"
#include "view/scrolling.h"
#include "view/view_records_win.h"

namespace {

constexpr size_t kPositionUnits = 160;  // the percentage, its separator and the chapter's title

}  // namespace

void setScrollBar(UINT page) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // With a page set, Windows stops the thumb at nMax - nPage + 1: 100 lines and a page of 30
    // give 71, the same last position as kScrollEnd.
    info.nMax = int(viewState.lineCount);
    info.nPage = page;
    info.nPos = int(viewState.firstLine);
    SetScrollInfo(appState.scrollBar, SB_CTL, &info, TRUE);
}

void showPosition() {
    uint32_t percent = positionPercent(viewState.lineTable, viewState.lineCount, viewState.firstLine,
                                       viewState.visibleLines, documentText.textLength);
    char number[12];
    uint32_t length = formatPercent(percent, number);
    // The percentage, then the title of the chapter the top line is in, when the document has one.
    wchar_t text[kPositionUnits];
    uint32_t n = 0;
    for (uint32_t i = 0; i < length; i++) text[n++] = wchar_t(number[i]);
    const char16_t* title = currentChapterTitle();
    if (*title) {
        for (const wchar_t* s = L" · "; *s; s++) text[n++] = *s;
        // A title too long for the field ends at a whole character.
        for (; *title && n + 2 < kPositionUnits; title++) {
            bool pairStarts = *title >= 0xD800 && *title < 0xDC00;
            if (pairStarts && n + 3 >= kPositionUnits) break;
            text[n++] = wchar_t(*title);
        }
    }
    text[n] = 0;
    SetDlgItemTextW(appState.panelWindow, IDC_PANEL_POSITION, text);
}

void refreshPosition() {
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
    setScrollBar(viewState.visibleLines);
    showPosition();
}
