// The view font and every re-layout: measuring the font, breaking the text again and putting the
// reading position back, the size handler, the banner, and the font and colour commands.
#include <windows.h>
#include <commdlg.h>

#include <cstdlib>
#include <cstring>

#include "app/app_state_win.h"
#include "view/autoscroll_win.h"
#include "view/layout.h"
#include "view/line_breaker.h"
#include "view/line_table.h"
#include "view/view_win.h"

namespace {

void fetchClientRect() { GetClientRect(appState.viewWindow, reinterpret_cast<RECT*>(&viewState.clientRect)); }

uint32_t textWidth() {
    return uint32_t(viewState.clientRect.right - viewState.marginLeft - viewState.marginRight);
}

// Breaks the current text to the current width and installs the table. On a failed allocation the
// table in use stays (it still belongs to the same text).
void breakText() {
    LineTable table = breakLines(documentText.text, documentText.textLength, charWidths, textWidth());
    if (!table.words) return;
    releaseLineTable(viewState.lineTable);
    viewState.lineTable = table;
    viewState.lineCount = lineCount(table);
}

}  // namespace

void selectViewFont() {
    HDC dc = appState.viewDC;
    SetTextColor(dc, viewState.textColor);
    if (viewState.font) {
        SelectObject(dc, viewState.previousFont);
        DeleteObject(viewState.font);
    }
    LOGFONTA logFont = toLogFont(viewState.logFont);
    HFONT font = CreateFontIndirectA(&logFont);
    viewState.font = font;
    viewState.previousFont = SelectObject(dc, font);
    INT widths[256];
    if (GetCharWidth32A(dc, 0, 255, widths))
        for (int i = 0; i < 256; ++i) charWidths.width[i] = widths[i];
    SIZE extent = {};
    GetTextExtentPoint32A(dc, "0", 1, &extent);
    viewState.lineHeight = uint32_t(extent.cy);
}

void applyFont() {
    selectViewFont();
    relayout(Relayout::Font);
}

void relayout(Relayout variant) {
    // The size handler holds busy itself; the other callers take it here, so that the tick never
    // steps over a table being replaced.
    bool claim = variant != Relayout::Size;
    if (claim) claimBusy();
    fetchClientRect();
    breakText();
    if (variant == Relayout::Load) viewState.documentReady = true;
    viewState.firstLine = lineForOffset(viewState.lineTable, viewState.topLineOffset);

    fetchClientRect();
    viewState.visibleLines = visibleLinesFor(uint32_t(viewState.clientRect.bottom), viewState.marginTop,
                                             viewState.marginBottom, viewState.lineHeight);
    viewState.firstLine = limitFirstLine(viewState.firstLine, viewState.lineCount, viewState.visibleLines);
    if (variant == Relayout::Load) {
        viewState.wrapped = false;
        viewState.firstLineY = viewState.marginTop;
    }
    if (claim) releaseBusy();

    UINT page = viewState.visibleLines;
    if (variant == Relayout::Font)
        page = viewState.lineHeight ? UINT(viewState.clientRect.bottom) / viewState.lineHeight : 0;
    setScrollBar(page);
    showPosition();
    if (variant != Relayout::Size) InvalidateRect(appState.viewWindow, nullptr, FALSE);
}

void onMainWindowSize(int width, int height) {
    claimBusy();
    MoveWindow(appState.viewWindow, 0, 0, width - viewState.scrollBarWidth, height, TRUE);
    MoveWindow(appState.panelWindow, 0, 0, width, 0, TRUE);
    MoveWindow(appState.scrollBar, width - kScrollBarWidth, 0, kScrollBarWidth, height, TRUE);
    if (viewState.documentReady) {
        fetchClientRect();
        if (!IsIconic(appState.mainWindow))
            fitMargins(viewState, uint32_t(viewState.clientRect.right), uint32_t(viewState.clientRect.bottom));
        viewState.firstLineY = viewState.marginTop;
        relayout(Relayout::Size);
    }
    releaseBusy();
    updateDisplayRequest();  // minimised, nothing moves
}

void showBanner() {
    auto* block = static_cast<uint8_t*>(malloc(kBannerLength));
    if (!block) return;
    memcpy(block, kBannerText, kBannerLength);
    claimBusy();
    releaseDocument();
    documentText.textBlock = block;
    documentText.text = block;
    documentText.textLength = kBannerLength;
    fetchClientRect();
    breakText();
    viewState.documentReady = true;
    viewState.visibleLines = visibleLinesFor(uint32_t(viewState.clientRect.bottom), viewState.marginTop,
                                             viewState.marginBottom, viewState.lineHeight);
    viewState.firstLine = 0;
    viewState.topLineOffset = 0;
    viewState.wrapped = false;
    releaseBusy();
    setScrollBar(viewState.visibleLines);
    showPosition();
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
}

void chooseViewFont() {
    LOGFONTA logFont = toLogFont(viewState.logFont);
    CHOOSEFONTA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = appState.mainWindow;
    choice.lpLogFont = &logFont;
    choice.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    choice.rgbColors = viewState.textColor;
    choice.nFontType = SCREEN_FONTTYPE;
    if (!ChooseFontA(&choice)) return;
    viewState.logFont = fromLogFont(logFont);
    viewState.textColor = choice.rgbColors;
    applyFont();
}

void chooseBackground() {
    COLORREF custom[16];
    for (COLORREF& c : custom) c = RGB(255, 255, 255);
    CHOOSECOLORA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = appState.mainWindow;
    choice.lpCustColors = custom;
    if (!ChooseColorA(&choice)) return;
    viewState.backColor = choice.rgbResult;
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
}

void stepFont(int delta) {
    int32_t height = 0;
    if (!stepFontHeight(viewState.logFont.height, GetDeviceCaps(appState.viewDC, LOGPIXELSY), delta, height)) return;
    viewState.logFont.height = height;
    applyFont();
}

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
