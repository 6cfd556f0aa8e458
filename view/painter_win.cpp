// The paint routine: every line from firstLine down, justified, the text running on from its last line
// to its first while autoscroll is on. Every pixel of the view is painted here; nothing is erased by
// the system.
//
// A full repaint of a large view takes longer than the shortest tick period, so autoscroll ticks do
// not ask for one. Each asks for a tick paint instead, a message posted to the view: it moves the
// pixels already on screen up by the steps since the last picture and draws only what the move
// uncovers, with the same steps as a full repaint, clipped to it, so the picture is the same pixel for
// pixel. It draws on the view's own device context outside BeginPaint, which spares the round trips
// to the window system that a paint costs on every tick. It moves the picture only when the view is
// otherwise as the last picture left it; anything else gets a full repaint through WM_PAINT.
#include "view/painter_win.h"

#include "view/match_mark_win.h"

#include <atomic>
#include <new>

#include "res/resource.h"
#include "base/app_state_win.h"
#include "view/autoscroll.h"
#include "view/busy_win.h"
#include "view/justified_line_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/mirror_win.h"
#include "view/prompter_paint_win.h"
#include "view/view_handles_win.h"
#include "view/text_out_win.h"
#include "view/view_records_win.h"
#include "view/window_colours_win.h"

namespace {

constexpr uint32_t kMostMovedRows = 64;  // ticks missed by the painter beyond this: a full repaint

// What the last paint showed: every input of the picture. Only firstLine and firstLineY may have
// moved on since, by whole tick steps, for the picture to be moved instead of drawn again.
struct PaintedView {
    bool valid = false;
    uint32_t firstLine = 0;
    int32_t firstLineY = 0;
    const uint32_t* lineWords = nullptr;
    uint32_t lineCount = 0;
    const char16_t* text = nullptr;
    uint32_t textLength = 0;
    Rect client;
    int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    uint32_t lineHeight = 0;
    uint32_t textColor = 0, backColor = 0;
    void* font = nullptr;
    uint32_t scrollMode = 0;
    bool autoscrollOn = false;
    uint8_t mirrorHorizontal = 0, mirrorVertical = 0;
    uint32_t readingLine = 0, readingLineColour = 0;
    uint32_t countdown = 0;
};

// The parts of the painter's own record (PainterRecord, below).
struct EnteringLine;
PaintedView& paintedView();
EnteringLine& enteringLine();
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
    v.textColor = shownTextColor();
    v.backColor = shownBackColor();
    v.font = viewHandles.font;
    v.scrollMode = viewState.scrollMode;
    v.autoscrollOn = viewState.autoscrollOn;
    v.mirrorHorizontal = viewState.prompter.mirrorHorizontal;
    v.mirrorVertical = viewState.prompter.mirrorVertical;
    v.readingLine = viewState.prompter.readingLine;
    v.readingLineColour = viewState.prompter.readingLineColour;
    v.countdown = viewState.prompterRun.countdownLeft;
    return v;
}

bool sameApartFromPosition(const PaintedView& a, const PaintedView& b) {
    return a.lineWords == b.lineWords && a.lineCount == b.lineCount && a.text == b.text &&
           a.textLength == b.textLength && a.client.left == b.client.left && a.client.top == b.client.top &&
           a.client.right == b.client.right && a.client.bottom == b.client.bottom &&
           a.marginLeft == b.marginLeft && a.marginTop == b.marginTop && a.marginRight == b.marginRight &&
           a.marginBottom == b.marginBottom && a.lineHeight == b.lineHeight && a.textColor == b.textColor &&
           a.backColor == b.backColor && a.font == b.font && a.scrollMode == b.scrollMode &&
           a.autoscrollOn == b.autoscrollOn && a.mirrorHorizontal == b.mirrorHorizontal &&
           a.mirrorVertical == b.mirrorVertical && a.readingLine == b.readingLine &&
           a.readingLineColour == b.readingLineColour && a.countdown == b.countdown;
}

// The text band: between the top and the bottom margin, where the lines move.
RECT textBand(const Rect& client) {
    return RECT{0, viewState.marginTop, client.right, client.bottom - viewState.marginBottom};
}

constexpr uint32_t kCannotMove = UINT32_MAX;

// How many one-pixel tick steps lead from the painted picture to the view now (`now`, as currentView
// reads it): 0 when it shows the view now, kCannotMove when it cannot simply be moved there (anything
// else changed, more steps than rows to keep, a mode whose lines do not follow each other pixel for
// pixel).
uint32_t ticksSincePainted(const PaintedView& now) {
    PaintedView& painted = paintedView();
    if (!painted.valid || !sameApartFromPosition(painted, now)) return kCannotMove;
    if (painted.firstLine == now.firstLine && painted.firstLineY == now.firstLineY) return 0;
    if (effectiveScrollMode(now.scrollMode) != Smooth || now.lineHeight == 0) return kCannotMove;
    RECT band = textBand(now.client);
    int32_t height = band.bottom - band.top;
    uint32_t firstLine = painted.firstLine;
    int32_t firstLineY = painted.firstLineY;
    for (uint32_t steps = 1; steps <= kMostMovedRows && int32_t(steps) < height; ++steps) {
        autoscrollStep(firstLine, firstLineY, now.lineHeight, now.marginTop, lineCount(viewState.lineTable));
        if (firstLine == now.firstLine && firstLineY == now.firstLineY) return steps;
    }
    return kCannotMove;
}

// The advances of the line being drawn, kept from line to line in the painter's record and grown when
// a longer line comes.
LineAdvances& paintScratch();
JustifiedLine justified(uint32_t start, uint32_t end, bool lastLine) {
    return justifyShownLine(paintScratch(), start, end, lastLine);
}

// The part of `rows` (a part of the text band) that the line at y covers.
RECT lineClip(int32_t y, const RECT& rows) {
    int32_t bottom = y + int32_t(viewState.lineHeight);
    return RECT{rows.left, y > rows.top ? y : rows.top, rows.right,
                bottom < rows.bottom ? bottom : rows.bottom};
}

// Draws the justified line with its opaque background at y, clipped to `clip`; in the picture (not in
// the entering line's bitmap) over the reading line's tint where its band lies.
void drawJustified(HDC dc, const JustifiedLine& line, int32_t y, const RECT& clip, bool inPicture = true) {
    LineAdvances& scratch = paintScratch();
    if (inPicture)
        drawBandedUnits(dc, viewState.marginLeft, y, clip, line.units, line.length, scratch.advances,
                        line.showsHyphen);
    else
        drawLineUnits(dc, viewState.marginLeft, y, clip, line.units, line.length, scratch.advances,
                      line.showsHyphen);
    if (!line.addsHyphen) return;
    int32_t x = viewState.marginLeft;
    for (uint32_t i = 0; i < line.length; ++i) x += scratch.advances[i];
    int mode = SetBkMode(dc, TRANSPARENT);
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, L"-", 1, nullptr);
    SetBkMode(dc, mode);
}

// One line, as drawLine describes it, where it meets `rows` (a part of the text band).
void drawLineIn(HDC dc, uint32_t start, uint32_t end, bool lastLine, int32_t y, const RECT& rows) {
    drawJustified(dc, justified(start, end, lastLine), y, lineClip(y, rows));
}

// The line a run of tick paints is bringing into view, drawn whole into a bitmap of its own when the
// first of its rows is wanted: the ticks after copy their rows from there, a small part of what
// drawing its glyphs again for every row costs. It is drawn with the same steps as on screen, so its
// rows are the screen's pixel for pixel. It holds a line only while the picture goes on being moved:
// anything that draws the view anew or leaves it changed forgets the line.
struct EnteringLine {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ firstBitmap = nullptr;
    int32_t width = 0, height = 0;
    bool holds = false;
    uint32_t line = 0;
};

}  // namespace

// The painter's own record: made with the view window (makePainter, at its WM_CREATE) and released
// with it (releasePainter, at its WM_DESTROY); viewHandles.painter names it while the view lives.
struct PainterRecord {
    PaintedView painted;
    LineAdvances scratch;
    EnteringLine entering;
    MirrorCanvas mirror;
    std::atomic<bool> tickPaintAsked{false};
};

namespace {

PainterRecord& painter() { return *viewHandles.painter.load(); }
PaintedView& paintedView() { return painter().painted; }
LineAdvances& paintScratch() { return painter().scratch; }
EnteringLine& enteringLine() { return painter().entering; }
void releaseEnteringLine() {
    EnteringLine& entering = enteringLine();
    if (entering.dc) {
        if (entering.firstBitmap) SelectObject(entering.dc, entering.firstBitmap);
        DeleteDC(entering.dc);
    }
    if (entering.bitmap) DeleteObject(entering.bitmap);
    entering = EnteringLine();
}

// The bitmap, one line high and as wide as the view; false when it cannot be had.
bool enteringBitmap() {
    EnteringLine& entering = enteringLine();
    int32_t width = viewState.clientRect.right, height = int32_t(viewState.lineHeight);
    if (entering.dc && entering.width == width && entering.height == height) return true;
    releaseEnteringLine();
    if (width <= 0 || height <= 0) return false;
    entering.dc = CreateCompatibleDC(appState.viewDC);
    entering.bitmap = CreateCompatibleBitmap(appState.viewDC, width, height);
    if (!entering.dc || !entering.bitmap) {
        releaseEnteringLine();
        return false;
    }
    entering.firstBitmap = SelectObject(entering.dc, entering.bitmap);
    entering.width = width;
    entering.height = height;
    return true;
}

// The rows of line number `line` (at y) that meet `rows`, copied from the entering line's bitmap,
// drawn there first when it holds another line; false when there is no bitmap.
bool copyLineRows(HDC target, uint32_t line, uint32_t start, uint32_t end, bool lastLine, int32_t y,
                  const RECT& rows) {
    if (meetsReadingLine(lineClip(y, rows))) return false;  // the bitmap's rows are not tinted
    EnteringLine& entering = enteringLine();
    if (!enteringBitmap()) return false;
    if (!entering.holds || entering.line != line) {
        JustifiedLine units = justified(start, end, lastLine);
        HDC dc = entering.dc;
        HGDIOBJ font = SelectObject(dc, GetCurrentObject(appState.viewDC, OBJ_FONT));
        SetTextColor(dc, GetTextColor(appState.viewDC));
        SetBkColor(dc, GetBkColor(appState.viewDC));
        drawJustified(dc, units, 0, RECT{0, 0, entering.width, entering.height}, false);
        SelectObject(dc, font);  // the view's font stays selected in the view alone
        entering.holds = true;
        entering.line = line;
    }
    RECT clip = lineClip(y, rows);
    BitBlt(target, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, entering.dc,
           clip.left, clip.top - y, SRCCOPY);
    return true;
}

// The picture is no longer one that the ticks can move on from.
void forgetPainted() {
    PaintedView& painted = paintedView();
    EnteringLine& entering = enteringLine();
    painted.valid = false;
    entering.holds = false;
}

// A line that lies wholly outside the rows being painted needs no drawing; it only has to pass
// through the line bookkeeping.
bool lineMisses(int32_t y, const RECT& rows) {
    return y + int32_t(viewState.lineHeight) <= rows.top || y >= rows.bottom;
}

// The view's own device context keeps a brush of its own colour: the margins and the rows below the
// last line are filled with it, without a brush made and deleted on every tick. The lines' opaque
// background is the same colour.
HBRUSH backgroundBrush(HDC dc) {
    SetDCBrushColor(dc, shownBackColor());
    SetBkColor(dc, shownBackColor());
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
}

// The picture of the lines from firstLine (at firstLineY) down, drawn where it meets `rows` (a part of
// the text band), and the rows below the last line filled; with `copied`, the lines' rows come from
// the entering line's bitmap. The line bookkeeping goes through every line in view, drawn or not, as
// a full repaint leaves it. The position comes in as arguments and the wrap is kept here, so that a
// tick paint can draw without holding busy while the ticks go on stepping.
void drawRows(HDC dc, HBRUSH brush, const RECT& rows, bool copied, uint32_t firstLine, int32_t firstLineY) {
    viewState.visibleLines = visibleLinesFor(uint32_t(viewState.clientRect.bottom), viewState.marginTop,
                                             viewState.marginBottom, viewState.lineHeight);
    uint32_t n = viewState.scrollMode == Wave ? viewState.visibleLines : viewState.visibleLines + 2;
    if (viewState.visibleLines == 0) {
        viewState.visibleLines = 1;
        n = 1;
    }

    int32_t y = firstLineY;
    uint32_t next = firstLine;
    bool wrapped = false;  // the line drawn last was the text's last line
    const LineTable& table = viewState.lineTable;
    uint32_t count = viewState.lineCount;
    for (uint32_t i = 0; i < n && count > 0; ++i) {
        if (wrapped) {
            if (!viewState.autoscrollOn) break;
            if (viewState.visibleLines >= count) {
                PostMessageA(appState.viewWindow, kToggleAutoscrollMessage, 0, 0);
                break;
            }
            wrapped = false;
            next = 0;
        }
        if (next >= count) break;  // a first line past the end (a table shorter than the placement)
        uint32_t start = lineStart(table, next);
        uint32_t end = lineEnd(table, next, documentText.textLength);
        bool lastLine = next == count - 1;
        if (lastLine) wrapped = true;
        if (!lineMisses(y, rows) && (!copied || !copyLineRows(dc, next, start, end, lastLine, y, rows)))
            drawLineIn(dc, start, end, lastLine, y, rows);
        y += int32_t(viewState.lineHeight);
        ++next;
    }

    RECT rest = {rows.left, y > rows.top ? y : rows.top, rows.right, rows.bottom};
    fillRows(dc, rest, brush);
}

// The context the picture is drawn into: the view's own, or while the view is mirrored the mirror's
// bitmap, whose parts are then shown flipped (view/mirror_win.h).
HDC pictureContext() {
    HDC canvas = viewMirrored() ? mirrorCanvas(painter().mirror, viewState.clientRect) : nullptr;
    return canvas ? canvas : appState.viewDC;
}

// The picture's rows `rows`, drawn into `dc`, put on the screen: at once when dc is the view's own,
// flipped from the mirror's bitmap otherwise.
void show(HDC dc, const RECT& rows) {
    if (dc != appState.viewDC) showMirrored(painter().mirror, rows, viewState.clientRect);
}

// After a move of `steps` rows the band of the reading line holds rows moved into it from below it
// (not tinted) and has left tinted rows above it: both are drawn again.
void redrawReadingLine(HDC dc, uint32_t steps, const PaintedView& to) {
    RECT band = readingRows(), rows, text = textBand(viewState.clientRect);
    if (band.top >= band.bottom) return;
    band.top -= int32_t(steps);
    if (!IntersectRect(&rows, &band, &text)) return;
    drawRows(dc, backgroundBrush(dc), rows, false, to.firstLine, to.firstLineY);
    show(dc, rows);
}

// Moves the picture up by `steps` rows to the position `to` and draws what the move uncovered: the
// rows it brings into view, and any part of the band whose pixels could not be moved (where another
// window covers the view). A mirrored picture moves on screen as its flip does (down, upside down),
// and the rows it uncovers are drawn in the picture's coordinates and shown flipped. False when the
// pixels could not be moved at all.
bool moveAndDrawNewRows(uint32_t steps, const PaintedView& to) {
    HDC screen = appState.viewDC, dc = pictureContext();
    const Rect& client = viewState.clientRect;
    RECT band = textBand(client), shownBand = dc == screen ? band : shownRect(band, client);
    int dy = dc != screen && viewState.prompter.mirrorVertical == 1 ? int(steps) : -int(steps);
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    bool moved = ScrollDC(screen, 0, dy, &shownBand, &shownBand, uncovered, nullptr);
    RECT box;
    int shape = moved ? GetRgnBox(uncovered, &box) : NULLREGION;
    if (shape != NULLREGION && IntersectRect(&box, &box, &shownBand)) {
        // The common case is the new rows alone, a rectangle the drawing clips to by itself, their
        // line copied from its bitmap. Rows uncovered beside them lie across other lines, which are
        // drawn directly, clipped to the region, rather than each drawn whole into the bitmap first;
        // a mirrored view draws such a picture anew.
        bool rowsAlone = shape == SIMPLEREGION;
        if (!rowsAlone && dc != screen) {
            DeleteObject(uncovered);
            return false;
        }
        if (dc != screen) box = shownRect(box, client);
        if (!rowsAlone) SelectClipRgn(dc, uncovered);
        drawRows(dc, backgroundBrush(dc), box, rowsAlone, to.firstLine, to.firstLineY);
        if (!rowsAlone) SelectClipRgn(dc, nullptr);
        show(dc, box);
    }
    DeleteObject(uncovered);
    if (moved) redrawReadingLine(dc, steps, to);
    return moved;
}

}  // namespace

bool makePainter() {
    auto* record = new (std::nothrow) PainterRecord;
    viewHandles.painter.store(record);
    return record != nullptr;
}

void releasePainter() {
    PainterRecord* record = viewHandles.painter.load();
    if (!record) return;
    releaseEnteringLine();
    releaseLineAdvances(record->scratch);
    releaseMirror(record->mirror);
    releaseLineUnits();
    viewHandles.painter.store(nullptr);
    delete record;
}

void drawLine(uint32_t start, uint32_t end, int32_t y, bool lastLine) {
    // Drawn outside the paint (the Wave mode's line steps): the picture is no longer the last paint's,
    // and the background colour is set here as the paint sets it.
    forgetPainted();
    HDC dc = pictureContext();
    SetBkColor(dc, shownBackColor());
    RECT band = textBand(viewState.clientRect);
    drawLineIn(dc, start, end, lastLine, y, band);
    show(dc, lineClip(y, band));
}

void paintView() {
    PaintedView& painted = paintedView();
    if (!tryClaimBusy(kPainting)) return;  // stays invalid; painted after the step
    forgetPainted();
    if (!viewState.documentReady) {
        releaseBusy();
        return;
    }
    HWND view = appState.viewWindow;
    fetchClientRect();
    HDC dc = pictureContext();
    // The text may have moved since any part was made invalid: the whole view is drawn.
    InvalidateRect(view, nullptr, FALSE);
    PAINTSTRUCT paint;
    BeginPaint(view, &paint);
    HBRUSH brush = backgroundBrush(dc);
    const Rect& client = viewState.clientRect;
    RECT top = {0, 0, client.right, viewState.marginTop};
    fillRows(dc, top, brush);
    if (viewState.marginBottom != 0) {
        RECT bottom = {0, client.bottom - viewState.marginBottom, client.right, client.bottom};
        fillRows(dc, bottom, brush);
    }
    drawRows(dc, brush, textBand(client), false, viewState.firstLine, viewState.firstLineY);
    paintMatchMark(dc, paintScratch());
    RECT whole = {0, 0, client.right, client.bottom};
    if (viewState.prompterRun.countdownLeft) drawCountdown(dc, whole, viewState.prompterRun.countdownLeft);
    show(dc, whole);
    painted = currentView();
    releaseBusy();
    EndPaint(view, &paint);
}

void askForTickPaint() {
    PainterRecord* record = viewHandles.painter.load();
    if (record && !record->tickPaintAsked.exchange(true))
        PostMessageA(appState.viewWindow, kTickPaintMessage, 0, 0);
}

void paintTicks() {
    PaintedView& painted = paintedView();
    std::atomic<bool>& tickPaintAsked = painter().tickPaintAsked;
    tickPaintAsked.store(false);           // a tick from now on asks again
    if (!tryClaimBusy(kPainting)) return;  // the tick stepping now asks again
    if (!viewState.documentReady) {
        releaseBusy();
        return;
    }
    fetchClientRect();
    PaintedView now = currentView();
    uint32_t steps = ticksSincePainted(now);
    // The move of a large view takes milliseconds, and a tick that found busy held would be lost: the
    // position is taken under busy, the picture made for it after. The ticks change nothing else the
    // drawing reads, and the ones that step meanwhile ask for the next tick paint.
    releaseBusy();
    if (steps == 0) return;
    // A marked match goes with the first step: the picture is drawn anew rather than moved with it.
    if (dropMatchMarkForTick()) steps = kCannotMove;
    if (steps != kCannotMove && moveAndDrawNewRows(steps, now)) {
        painted = now;
    } else {
        forgetPainted();
        InvalidateRect(appState.viewWindow, nullptr, FALSE);
    }
}
