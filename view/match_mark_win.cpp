/*
 * Remembers one search match and inverts its pixels over the painted text. markMatch stores the
 * range with the scroll position of that moment in viewHandles.matchMark; the paint and the tick
 * compare that position with the current one and switch the mark off once they differ. Inverting
 * twice restores the picture, so paintMatchMark needs freshly painted text under it.
 */
#include "view/match_mark_win.h"

#include "view/layout.h"
#include "view/line_table.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

bool moved(const MatchMark& mark) {
    return viewState.firstLine != mark.firstLine || viewState.firstLineY != mark.firstLineY;
}

}  // namespace

// Call it after the view has moved to the match, or the next paint takes the move for a scroll and
// drops the mark. A length of 0 leaves no mark.
void markMatch(uint32_t start, uint32_t length) {
    MatchMark& mark = viewHandles.matchMark;
    mark.on = length != 0;
    mark.start = start;
    mark.length = length;
    mark.firstLine = viewState.firstLine;
    mark.firstLineY = viewState.firstLineY;
}

void dropMatchMark() { viewHandles.matchMark.on = false; }

bool matchMarkShown() { return viewHandles.matchMark.on; }

void paintMatchMark(HDC dc, LineAdvances& scratch) {
    MatchMark& mark = viewHandles.matchMark;
    if (!mark.on) return;
    if (moved(mark) || !viewState.documentReady || viewState.lineCount == 0) {
        mark.on = false;
        return;
    }
    const Rect& client = viewState.clientRect;
    uint32_t matchEnd = mark.start + mark.length;
    uint32_t first = lineForOffset(viewState.lineTable, mark.start);
    // The match's last unit is looked up, not its end: a match ending exactly where a line starts
    // must not reach into that line.
    uint32_t last = lineForOffset(viewState.lineTable, matchEnd - 1);
    int32_t bandBottom = client.bottom - viewState.marginBottom;
    // Starting no higher than firstLine also keeps the unsigned difference below from wrapping.
    for (uint32_t line = first < viewState.firstLine ? viewState.firstLine : first; line <= last; ++line) {
        int64_t y =
            int64_t(viewState.firstLineY) + int64_t(line - viewState.firstLine) * viewState.lineHeight;
        if (y >= bandBottom) break;
        uint32_t start = lineStart(viewState.lineTable, line);
        uint32_t end = lineEnd(viewState.lineTable, line, documentText.textLength);
        JustifiedLine units = justifyShownLine(scratch, start, end, line + 1 == viewState.lineCount);
        // The match's units on this line, of those drawn (a line break or the spaces at its end
        // show nothing to mark).
        uint32_t from = mark.start > start ? mark.start - start : 0;
        // For a line starting at 100 with 40 drawn units, a match 130 .. 150 gives from 30 and to
        // 40.
        uint32_t to = matchEnd - start < units.length ? matchEnd - start : units.length;
        if (from >= to) continue;
        int32_t left = viewState.marginLeft;
        for (uint32_t i = 0; i < from; ++i) left += scratch.advances[i];
        int32_t right = left;
        for (uint32_t i = from; i < to; ++i) right += scratch.advances[i];
        RECT box = {left, LONG(y), right, LONG(y + viewState.lineHeight)};
        if (box.top < viewState.marginTop) box.top = viewState.marginTop;
        if (box.bottom > bandBottom) box.bottom = bandBottom;
        if (box.top < box.bottom && box.left < box.right) InvertRect(dc, &box);
    }
}

// True at most once per mark, since the mark goes off here; later ticks can move the picture as
// usual.
bool dropMatchMarkForTick() {
    MatchMark& mark = viewHandles.matchMark;
    if (!mark.on || !moved(mark)) return false;
    mark.on = false;
    return true;
}
