#include "view/font_layout_win.h"

#include <cstdlib>
#include <initializer_list>

#include "base/app_state_win.h"
#include "view/busy_win.h"
#include "view/char_widths_win.h"
#include "view/document_text_win.h"
#include "view/dpi_win.h"
#include "view/hyphenation_win.h"
#include "view/layout.h"
#include "view/line_breaker.h"
#include "view/line_table.h"
#include "view/position_win.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"
#include "view/window_colours_win.h"

namespace {

// Breaks the current text to the current width and installs the table. On a failed allocation the
// table in use stays (it still belongs to the same text).
void breakText() {
    LineHyphenation hyphenation;
    measureTextWidths();
    LineTable table = breakLines(documentText.text, documentText.textLength, viewHandles.charWidths,
                                 uint32_t(textWidth(viewState)), lineHyphenation(hyphenation));
    if (!table.words) return;
    releaseLineTable(viewState.lineTable);
    viewState.lineTable = table;
    viewState.lineCount = lineCount(table);
    ++viewHandles.layouts;
}

}  // namespace

void resetViewDefaults() {
    viewState.marginLeft = viewState.marginRight = viewPixels(kDefaultMargin);
    viewState.marginTop = viewState.marginBottom = viewPixels(kDefaultMargin);
    viewState.firstLineY = viewState.marginTop;
    viewState.textColor = 0;
    viewState.backColor = kWhite;
    setDefaultFont(viewState.logFont);
    viewState.topLineOffset = 0;
    viewState.firstLine = 0;
    viewState.autoscrollOn = false;
    viewState.scrollMode = Smooth;
    viewState.speed = kDefaultSpeed;
    viewState.fullScreen = false;
    viewState.scrollBarWidth = viewPixels(kScrollBarWidth);
    viewState.prompter = PrompterOptions();
    viewState.prompterRun = PrompterRun();
}

void selectViewFont() {
    HDC dc = appState.viewDC;
    SetTextColor(dc, shownTextColor());
    if (viewHandles.font) {
        SelectObject(dc, viewHandles.previousFont);
        DeleteObject(viewHandles.font);
    }
    LOGFONTA logFont = toLogFont(viewState.logFont);
    HFONT font = CreateFontIndirectA(&logFont);
    if (logFont.lfHeight == 0 && viewState.dpi != kBaseDpi) {
        // The system's default size is the same number of pixels at every resolution: it is taken
        // as the size at 96 dpi and made again in proportion.
        HGDIOBJ before = SelectObject(dc, font);
        TEXTMETRICA metrics = {};
        bool measured = GetTextMetricsA(dc, &metrics) && metrics.tmHeight > 0;
        SelectObject(dc, before);
        if (measured) {
            DeleteObject(font);
            logFont.lfHeight = scaleForDpi(metrics.tmHeight, kBaseDpi, viewState.dpi);  // a cell height
            font = CreateFontIndirectA(&logFont);
        }
    }
    viewHandles.font = font;
    viewHandles.previousFont = SelectObject(dc, font);
    // The text on screen measured with the new font at once, so that no paint before the re-layout
    // draws it with the old one's widths gone.
    resetCharWidths();
    measureTextWidths();
    SIZE extent = {};
    GetTextExtentPoint32A(dc, "0", 1, &extent);
    viewState.lineHeight = uint32_t(extent.cy);
}

void applyFont() {
    selectViewFont();
    relayout(Relayout::Font);
}

namespace {

// The part of a re-layout made under busy, with viewState.clientRect fresh: the text broken again and
// the placement made with the line that holds `offset` at the top.
void placeUnderBusy(Relayout variant, uint32_t offset) {
    breakText();
    if (variant == Relayout::Load) {
        viewState.documentReady = true;
        viewState.bannerShown = false;
    }
    viewState.firstLine = lineForOffset(viewState.lineTable, offset);
    viewState.visibleLines = visibleLinesFor(uint32_t(viewState.clientRect.bottom), viewState.marginTop,
                                             viewState.marginBottom, viewState.lineHeight);
    viewState.firstLine = limitFirstLine(viewState.firstLine, viewState.lineCount, viewState.visibleLines);
    if (variant == Relayout::Load || variant == Relayout::Dpi) viewState.firstLineY = viewState.marginTop;
}

// The part after busy: the scroll bar, the position field and, but for a new size, the view invalidated.
void showPlacement(Relayout variant) {
    UINT page = viewState.visibleLines;
    if (variant == Relayout::Font)
        page = viewState.lineHeight ? UINT(viewState.clientRect.bottom) / viewState.lineHeight : 0;
    setScrollBar(page);
    showPosition();
    if (variant != Relayout::Size) InvalidateRect(appState.viewWindow, nullptr, FALSE);
}

void relayoutAt(Relayout variant, uint32_t offset) {
    claimBusy();
    fetchClientRect();
    placeUnderBusy(variant, offset);
    releaseBusy();
    showPlacement(variant);
}

}  // namespace

void relayout(Relayout variant) { relayoutAt(variant, viewState.topLineOffset); }

uint32_t topLineStart() {
    claimBusy();
    uint32_t offset = viewState.lineCount ? lineStart(viewState.lineTable, viewState.firstLine) : 0;
    releaseBusy();
    return offset;
}

void rescaleView(UINT dpi) {
    if (dpi == 0 || dpi == viewState.dpi) return;
    claimBusy();
    UINT old = viewState.dpi;
    viewState.dpi = dpi;
    // Margins go through their 96-dpi value, as stored, so that moving between monitors never lets
    // them creep; the font's pixel size goes straight, keeping its point size as near as pixels can.
    for (int32_t* margin :
         {&viewState.marginLeft, &viewState.marginRight, &viewState.marginTop, &viewState.marginBottom})
        *margin = scaleForDpi(scaleForDpi(*margin, old, kBaseDpi), kBaseDpi, dpi);
    viewState.firstLineY = viewState.marginTop;
    viewState.logFont.height = scaleForDpi(viewState.logFont.height, old, dpi);
    viewState.logFont.width = scaleForDpi(viewState.logFont.width, old, dpi);
    if (!viewState.fullScreen) viewState.scrollBarWidth = viewPixels(kScrollBarWidth);
    viewState.tickPhase = 0;
    releaseBusy();
    selectViewFont();
}

void relayoutKeepingTop(uint32_t offset) {
    if (viewState.documentReady) relayoutAt(Relayout::Dpi, offset);
}

void onMainWindowSize(int width, int height) {
    claimBusy();
    MoveWindow(appState.viewWindow, 0, 0, width - viewState.scrollBarWidth, height, TRUE);
    MoveWindow(appState.panelWindow, 0, 0, width, 0, TRUE);
    int strip = viewPixels(kScrollBarWidth);
    MoveWindow(appState.scrollBar, width - strip, 0, strip, height, TRUE);
    if (viewState.documentReady) {
        fetchClientRect();
        if (!IsIconic(appState.mainWindow))
            fitMargins(viewState, uint32_t(viewState.clientRect.right),
                       uint32_t(viewState.clientRect.bottom));
        viewState.firstLineY = viewState.marginTop;
        placeUnderBusy(Relayout::Size, viewState.topLineOffset);
    }
    releaseBusy();
    if (viewState.documentReady) showPlacement(Relayout::Size);
}

void showBanner() {
    auto* block = static_cast<char16_t*>(malloc(kBannerLength * sizeof(char16_t)));
    if (!block) return;
    for (uint32_t i = 0; i < kBannerLength; ++i) block[i] = char16_t(uint8_t(kBannerText[i]));
    installDocumentText(DocumentText{block, kBannerLength, block});
    viewState.topLineOffset = 0;
    viewHandles.hyphenation.declared = kNoHyphenation;
    relayout(Relayout::Load);
    viewState.bannerShown = true;
}

namespace {

// The steps start from the font's real character height. A height of 0 asks the system for its default
// size, which is no size in points, and a positive height is a cell height: for those the font in use
// is measured (its cell height less the internal leading), so that Increase from the default size is
// one point larger than what is on screen rather than a 1-point font.
int32_t characterHeight() {
    if (viewState.logFont.height < 0) return viewState.logFont.height;
    TEXTMETRICA metrics = {};
    if (!GetTextMetricsA(appState.viewDC, &metrics)) return viewState.logFont.height;
    return -(metrics.tmHeight - metrics.tmInternalLeading);
}

}  // namespace

void stepFont(int delta) {
    int32_t height = 0;
    if (!stepFontHeight(characterHeight(), int32_t(viewState.dpi), delta, height)) return;
    viewState.logFont.height = height;
    applyFont();
}
