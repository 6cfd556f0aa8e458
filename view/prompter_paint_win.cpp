/*
 * Draws text and fills so that the reading line's band shows as a tinted background. A rectangle
 * that misses the band takes one plain call; one that meets it is cut in three by bandParts, and
 * the same drawing is repeated for each part that has rows, with that part's background colour.
 * The band's place comes from viewState through readingRows, so text and fills agree on its edges.
 * The countdown's figure is drawn separately, over what is already there.
 */
#include "view/prompter_paint_win.h"

#include <cstdio>
#include <cstring>

#include "view/window_colours_win.h"
#include "view/text_out_win.h"
#include "view/view_records_win.h"

namespace {

// `clip` cut at the band: the part above it, the band, the part below (any may be empty), each with
// its background: the band's tinted, the rest the view's own.
struct BandParts {
    RECT part[3];
    uint32_t background[3];
};

BandParts bandParts(const RECT& clip) {
    RECT band = readingRows();
    BandParts parts;
    // A clip of rows 100 .. 300 and a band of 180 .. 220 give 100 .. 180, 180 .. 220 and 220 ..
    // 300. If the band starts above the clip, the first part's bottom lies above its top, which
    // the callers skip as empty.
    parts.part[0] = {clip.left, clip.top, clip.right, band.top < clip.bottom ? band.top : clip.bottom};
    parts.part[1] = {clip.left, band.top > clip.top ? band.top : clip.top, clip.right,
                     band.bottom < clip.bottom ? band.bottom : clip.bottom};
    parts.part[2] = {clip.left, band.bottom > clip.top ? band.bottom : clip.top, clip.right, clip.bottom};
    parts.background[0] = parts.background[2] = shownBackColor();
    parts.background[1] = tintedBackground(shownBackColor(), viewState.prompter.readingLineColour);
    return parts;
}

constexpr int kCountdownShare = 3;  // the figure is a third of the view's height

}  // namespace

RECT readingRows() {
    ReadingBand band =
        readingBand(viewState.prompter.readingLine, viewState.clientRect.bottom, viewState.lineHeight);
    return RECT{0, band.top, viewState.clientRect.right, band.bottom};
}

bool meetsReadingLine(const RECT& rows) {
    RECT band = readingRows(), common;
    // Rows that merely touch the band's edge do not meet it, since a rectangle's bottom is
    // exclusive.
    return band.top < band.bottom && IntersectRect(&common, &band, &rows);
}

void drawBandedUnits(HDC dc, int32_t x, int32_t y, const RECT& clip, const char16_t* units, uint32_t count,
                     const int32_t* advances, bool showsHyphen) {
    if (!meetsReadingLine(clip)) {
        drawLineUnits(dc, x, y, clip, units, count, advances, showsHyphen);
        return;
    }
    BandParts parts = bandParts(clip);
    COLORREF background = GetBkColor(dc);
    for (int k = 0; k < 3; ++k) {
        if (parts.part[k].top >= parts.part[k].bottom) continue;
        SetBkColor(dc, parts.background[k]);
        // The origin and the units stay the same for each part and the clip alone changes, so a
        // letter crossing the band's edge joins up.
        drawLineUnits(dc, x, y, parts.part[k], units, count, advances, showsHyphen);
    }
    SetBkColor(dc, background);
}

void fillRows(HDC dc, const RECT& rows, HBRUSH brush) {
    if (rows.top >= rows.bottom) return;
    if (!meetsReadingLine(rows)) {
        FillRect(dc, &rows, brush);
        return;
    }
    BandParts parts = bandParts(rows);
    for (int k = 0; k < 3; ++k) {
        if (parts.part[k].top >= parts.part[k].bottom) continue;
        // This colour has an effect only through the stock DC brush; another kind of brush would
        // fill all parts alike.
        SetDCBrushColor(dc, parts.background[k]);
        FillRect(dc, &parts.part[k], brush);
    }
    // Later fills with the DC brush count on the view's own background being set again.
    SetDCBrushColor(dc, shownBackColor());
}

void drawCountdown(HDC dc, const RECT& client, uint32_t seconds) {
    LOGFONTA font = {};
    static_assert(sizeof viewState.logFont == sizeof font, "FontSpec is laid out as LOGFONTA");
    memcpy(&font, &viewState.logFont, sizeof font);
    // A negative height asks for the character height without internal leading: a view 600 rows
    // high gives -200. Width 0 then lets the system choose a width in proportion.
    font.lfHeight = -(client.bottom / kCountdownShare);
    font.lfWidth = 0;
    font.lfWeight = FW_BOLD;
    HFONT large = CreateFontIndirectA(&font);
    if (!large) return;
    HGDIOBJ previous = SelectObject(dc, large);
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF ink = SetTextColor(dc, viewState.textColor);
    char figure[12];
    snprintf(figure, sizeof figure, "%u", seconds);
    RECT box = client;
    DrawTextA(dc, figure, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, ink);
    SetBkMode(dc, mode);
    // The font has to be out of the context before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(large);
}
