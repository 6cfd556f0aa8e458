// The second view's window and picture. The picture is drawn in the second view's own coordinates into
// a bitmap of its size and copied to the window, flipped as its own mirror says. Each line is drawn
// with the main view font, its widths and its fallback fonts, through a world transform that scales
// it to the second view's size and puts its top at the line's row: the lines are the main view's
// text broken to the width those widths have at that scale, so every glyph the main view draws is
// drawn here, at the second view's size. While the text moves on, the picture is moved by the rows it
// went and only the rows that come into view are drawn, as in the main view.
#include "view/second_picture_win.h"

#include <cstdlib>

#include "base/app_state_win.h"
#include "view/busy_win.h"
#include "view/hyphenation_win.h"
#include "view/justified_line_win.h"
#include "view/layout.h"
#include "view/line_breaker.h"
#include "view/line_table.h"
#include "view/prompter.h"
#include "view/prompter_paint_win.h"
#include "view/text_out_win.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"
#include "view/window_colours_win.h"

uint32_t mainFontHeight() {
    if (viewState.logFont.height < 0) return uint32_t(-viewState.logFont.height);
    TEXTMETRICA metrics = {};
    if (!GetTextMetricsA(appState.viewDC, &metrics)) return viewState.lineHeight;
    return uint32_t(metrics.tmHeight - metrics.tmInternalLeading);
}

namespace {

constexpr int32_t kLeastTextWidth = 50;

// The second view's geometry now: its size and line height, the scale from the main view's lines to
// its own, its margins in its own pixels and the width its lines are broken to in the main view's.
struct Geometry {
    int32_t width = 0, height = 0;
    uint32_t lineHeight = 0, mainLineHeight = 0;
    float scale = 1;
    int32_t marginTop = 0, marginBottom = 0;
    int32_t textWidth = 0;  // in the main view's pixels
};

Geometry geometry(const SecondView& view) {
    Geometry g;
    RECT client = {};
    GetClientRect(view.window, &client);
    g.width = client.right;
    g.height = client.bottom;
    g.mainLineHeight = viewState.lineHeight ? viewState.lineHeight : 1;
    g.lineHeight = scaledLineHeight(g.mainLineHeight, mainFontHeight(), view.fontHeight);
    g.scale = float(g.lineHeight) / float(g.mainLineHeight);
    auto scaled = [&](int32_t pixels) {
        return mulDiv(pixels, int32_t(g.lineHeight), int32_t(g.mainLineHeight));
    };
    g.marginTop = scaled(viewState.marginTop);
    g.marginBottom = scaled(viewState.marginBottom);
    int32_t sides = scaled(viewState.marginLeft) + scaled(viewState.marginRight);
    g.textWidth = mulDiv(g.width - sides, int32_t(g.mainLineHeight), int32_t(g.lineHeight));
    if (g.textWidth < kLeastTextWidth) g.textWidth = kLeastTextWidth;
    return g;
}

// Its lines broken again when the main view's were or its width changed.
void breakOwnLines(SecondView& view, const Geometry& g) {
    // A text installed but not laid out yet is broken at once too: the old lines' offsets may lie
    // beyond its end.
    if (view.layouts == viewHandles.layouts && view.tableWidth == g.textWidth && view.table.words &&
        view.tableText == documentText.text && view.tableLength == documentText.textLength)
        return;
    LineHyphenation hyphenation;
    LineTable table = breakLines(documentText.text, documentText.textLength, viewHandles.charWidths,
                                 uint32_t(g.textWidth), lineHyphenation(hyphenation));
    // Without memory for them the old lines go too: they may be of a text already replaced. The
    // picture is then empty until the lines can be had.
    releaseLineTable(view.table);
    view.drawn = false;
    if (!table.words) return;
    view.table = table;
    view.layouts = viewHandles.layouts;
    view.tableWidth = g.textWidth;
    view.tableText = documentText.text;
    view.tableLength = documentText.textLength;
}

bool makePicture(SecondView& view, const Geometry& g) {
    BITMAP bits = {};
    if (view.bitmap && GetObjectA(view.bitmap, sizeof bits, &bits) && bits.bmWidth == g.width &&
        bits.bmHeight == g.height)
        return true;
    if (view.dc) {
        SelectObject(view.dc, view.firstBitmap);
        DeleteObject(view.bitmap);
        view.bitmap = nullptr;
    } else {
        view.dc = CreateCompatibleDC(view.screen);
        if (!view.dc) return false;
        SetGraphicsMode(view.dc, GM_ADVANCED);
    }
    if (g.width <= 0 || g.height <= 0) return false;
    view.bitmap = CreateCompatibleBitmap(view.screen, g.width, g.height);
    if (!view.bitmap) return false;
    view.firstBitmap = SelectObject(view.dc, view.bitmap);
    view.drawn = false;
    return true;
}

PictureInputs inputsNow(const SecondView& view, const Geometry& g) {
    PictureInputs in;
    in.width = g.width;
    in.height = g.height;
    in.lineHeight = g.lineHeight;
    in.mainLineHeight = g.mainLineHeight;
    in.lineWords = view.table.words;
    in.text = documentText.text;
    in.textColor = shownTextColor();
    in.backColor = shownBackColor();
    in.font = viewHandles.font;
    in.autoscrollOn = viewState.autoscrollOn;
    in.documentReady = viewState.documentReady;
    in.readingLine = viewState.prompter.readingLine;
    in.readingLineColour = viewState.prompter.readingLineColour;
    in.countdown = viewState.prompterRun.countdownLeft;
    in.mirrorHorizontal = view.mirrorHorizontal;
    in.mirrorVertical = view.mirrorVertical;
    return in;
}

// The main view's position, read under busy; false when a tick or the main painter holds it (the
// tick that steps asks for the main view's tick paint, which brings the second view along).
bool mainPosition(LinePosition& at) {
    if (!tryClaimBusy(kPainting)) return false;
    at.line = viewState.firstLine;
    int32_t gone = viewState.marginTop - viewState.firstLineY;
    at.rowsGone = gone > 0 ? uint32_t(gone) : 0;
    releaseBusy();
    return true;
}

// The picture's rectangle where the window shows it, flipped as the second view's mirror says.
RECT shownRect(const SecondView& view, const RECT& picture, const Geometry& g) {
    RECT shown = picture;
    if (view.mirrorHorizontal == 1) {
        shown.left = g.width - picture.right;
        shown.right = g.width - picture.left;
    }
    if (view.mirrorVertical == 1) {
        shown.top = g.height - picture.bottom;
        shown.bottom = g.height - picture.top;
    }
    return shown;
}

void show(const SecondView& view, const RECT& picture, const Geometry& g) {
    int32_t width = picture.right - picture.left, height = picture.bottom - picture.top;
    if (width <= 0 || height <= 0) return;
    if (view.mirrorHorizontal != 1 && view.mirrorVertical != 1) {
        BitBlt(view.screen, picture.left, picture.top, width, height, view.dc, picture.left, picture.top,
               SRCCOPY);
        return;
    }
    // A negative extent turns the copy round that axis, from the last column (row) of the shown rectangle.
    RECT shown = shownRect(view, picture, g);
    bool flop = view.mirrorHorizontal == 1, flip = view.mirrorVertical == 1;
    StretchBlt(view.screen, flop ? shown.right - 1 : shown.left, flip ? shown.bottom - 1 : shown.top,
               flop ? -width : width, flip ? -height : height, view.dc, picture.left, picture.top, width,
               height, SRCCOPY);
}

void clipTo(HDC dc, const RECT& rows) {
    HRGN region = CreateRectRgnIndirect(&rows);
    SelectClipRgn(dc, region);
    DeleteObject(region);
}

// One line at row y of the picture, drawn where it meets `rows`, over the band's tint where it lies.
void drawLine(SecondView& view, const Geometry& g, uint32_t line, int32_t y, const RECT& rows,
              const RECT& band) {
    uint32_t start = lineStart(view.table, line), end = lineEnd(view.table, line, documentText.textLength);
    JustifiedLine justified =
        justifyLineTo(view.advances, start, end, line + 1 == lineCount(view.table), g.textWidth);
    RECT lineRows = {rows.left, y, rows.right, y + int32_t(g.lineHeight)}, part;
    if (!IntersectRect(&part, &lineRows, &rows)) return;
    XFORM place = {g.scale, 0, 0, g.scale, 0, FLOAT(y)};
    SetWorldTransform(view.dc, &place);
    // The whole line's row in the main view's pixels, a row more below for the scale's rounding: the
    // clip region (in the picture's own pixels) keeps the drawing to `part`.
    RECT whole = {-1, 0, g.width * int32_t(g.mainLineHeight) / int32_t(g.lineHeight) + 2,
                  int32_t(g.mainLineHeight) + 1};
    for (int pass = 0; pass < 2; ++pass) {
        RECT clip = part;
        if (pass == 1 && !IntersectRect(&clip, &part, &band)) break;
        COLORREF back = pass == 1 ? tintedBackground(shownBackColor(), viewState.prompter.readingLineColour)
                                  : shownBackColor();
        SetBkColor(view.dc, back);
        clipTo(view.dc, clip);
        drawLineUnits(view.dc, viewState.marginLeft, 0, whole, justified.units, justified.length,
                      view.advances.advances, justified.showsHyphen);
        if (justified.addsHyphen) {
            int32_t x = viewState.marginLeft;
            for (uint32_t i = 0; i < justified.length; ++i) x += view.advances.advances[i];
            int mode = SetBkMode(view.dc, TRANSPARENT);
            ExtTextOutW(view.dc, x, 0, ETO_CLIPPED, &whole, L"-", 1, nullptr);
            SetBkMode(view.dc, mode);
        }
    }
    ModifyWorldTransform(view.dc, nullptr, MWT_IDENTITY);
    SelectClipRgn(view.dc, nullptr);
}

// `rows` filled with the background, tinted where the band lies.
void fill(SecondView& view, const RECT& rows, const RECT& band) {
    if (rows.top >= rows.bottom) return;
    SetDCBrushColor(view.dc, shownBackColor());
    FillRect(view.dc, &rows, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    RECT tinted;
    if (!IntersectRect(&tinted, &rows, &band)) return;
    SetDCBrushColor(view.dc, tintedBackground(shownBackColor(), viewState.prompter.readingLineColour));
    FillRect(view.dc, &tinted, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

RECT bandRows(const Geometry& g) {
    RECT band = {0, 0, 0, 0};
    if (!viewState.prompter.readingLine) return band;
    ReadingBand b = readingBand(viewState.prompter.readingLine, g.height, g.lineHeight);
    return RECT{0, b.top, g.width, b.bottom};
}

// The picture's rows `rows` (within the text band) drawn for position `at`: the lines from there on,
// the text going on from its last line to its first while autoscroll runs, and below the last the
// background.
void drawRows(SecondView& view, const Geometry& g, const RECT& rows, LinePosition at) {
    RECT band = bandRows(g);
    uint32_t count = lineCount(view.table);
    int32_t y = g.marginTop - int32_t(at.rowsGone);
    uint32_t line = at.line < count ? at.line : 0;
    while (count && y < rows.bottom) {
        if (y + int32_t(g.lineHeight) > rows.top) drawLine(view, g, line, y, rows, band);
        y += int32_t(g.lineHeight);
        if (++line == count) {
            if (!viewState.autoscrollOn) break;
            line = 0;
        }
    }
    fill(view, RECT{rows.left, y > rows.top ? y : rows.top, rows.right, rows.bottom}, band);
}

RECT textBand(const Geometry& g) { return RECT{0, g.marginTop, g.width, g.height - g.marginBottom}; }

void drawWhole(SecondView& view, const Geometry& g, LinePosition at) {
    RECT band = bandRows(g), text = textBand(g);
    SelectObject(view.dc, viewHandles.font);
    SetTextColor(view.dc, shownTextColor());
    SetBkMode(view.dc, OPAQUE);
    fill(view, RECT{0, 0, g.width, text.top}, band);
    fill(view, RECT{0, text.bottom, g.width, g.height}, band);
    if (viewState.documentReady)
        drawRows(view, g, text, at);
    else
        fill(view, text, band);
    RECT whole = {0, 0, g.width, g.height};
    if (viewState.prompterRun.countdownLeft)
        drawCountdown(view.dc, whole, viewState.prompterRun.countdownLeft);
    show(view, whole, g);
}

// The picture moved up `steps` rows to position `at` on the window, and what that uncovered drawn:
// the rows that come into view, and the band's rows (the text under it moved). They are drawn into the
// bitmap and shown from there; the rest of the bitmap is not moved with the window, which keeps the
// picture. False when the window could not move its pixels as a whole (another window over part of
// it): the picture is then drawn whole.
bool moveBy(SecondView& view, const Geometry& g, uint32_t steps, LinePosition at) {
    RECT text = textBand(g), shownText = shownRect(view, text, g);
    auto dy = int32_t(steps);
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    bool moved = ScrollDC(view.screen, 0, view.mirrorVertical == 1 ? dy : -dy, &shownText, &shownText,
                          uncovered, nullptr);
    RECT box = {0, 0, 0, 0};
    int shape = moved ? GetRgnBox(uncovered, &box) : ERROR;
    DeleteObject(uncovered);
    if (!moved || shape == COMPLEXREGION) return false;
    // The rows that come in, with whatever else the move uncovered (where the window was off screen).
    RECT rows = {0, text.bottom - dy, g.width, text.bottom};
    if (shape == SIMPLEREGION && IntersectRect(&box, &box, &shownText)) {
        RECT picture = shownRect(view, box, g);  // the flip is its own inverse
        UnionRect(&rows, &rows, &picture);
    }
    drawRows(view, g, rows, at);
    show(view, rows, g);
    RECT band = bandRows(g), moving;
    band.top -= dy;
    if (band.bottom > band.top && IntersectRect(&moving, &band, &text)) {
        drawRows(view, g, moving, at);
        show(view, moving, g);
    }
    return true;
}

}  // namespace

void followMainViewIn(SecondView& view) {
    if (!view.screen || !documentText.text) return;
    Geometry g = geometry(view);
    if (!makePicture(view, g)) return;
    breakOwnLines(view, g);
    LinePosition mainAt;
    if (!mainPosition(mainAt)) return;
    LinePosition at = followPosition(viewState.lineTable, g.mainLineHeight, mainAt, view.table, g.lineHeight,
                                     documentText.textLength);
    PictureInputs inputs = inputsNow(view, g);
    if (view.drawn && inputs == view.inputs && at.line == view.at.line && at.rowsGone == view.at.rowsGone)
        return;
    RECT text = textBand(g);
    uint32_t most = uint32_t(text.bottom - text.top) / 2;
    uint32_t steps = view.drawn && inputs == view.inputs && viewState.autoscrollOn
                         ? rowsForward(view.at, at, lineCount(view.table), g.lineHeight, most)
                         : kNotForward;
    if (steps == kNotForward || steps == 0 || !moveBy(view, g, steps, at)) drawWhole(view, g, at);
    view.drawn = true;
    view.inputs = inputs;
    view.at = at;
}

void releaseSecondView(SecondView* view) {
    if (!view) return;
    if (view->dc) {
        SelectObject(view->dc, view->firstBitmap);
        DeleteDC(view->dc);
    }
    if (view->bitmap) DeleteObject(view->bitmap);
    releaseLineTable(view->table);
    releaseLineAdvances(view->advances);
    delete view;
}
