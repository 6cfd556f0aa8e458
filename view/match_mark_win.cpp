#include "view/match_mark_win.h"

#include "view/layout.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

namespace {

struct MatchMark {
    bool on = false;
    uint32_t start = 0, length = 0;
    uint32_t firstLine = 0;
    int32_t firstLineY = 0;
};
MatchMark mark;

bool moved() { return viewState.firstLine != mark.firstLine || viewState.firstLineY != mark.firstLineY; }

}  // namespace

void markMatch(uint32_t start, uint32_t length) {
    mark.on = length != 0;
    mark.start = start;
    mark.length = length;
    mark.firstLine = viewState.firstLine;
    mark.firstLineY = viewState.firstLineY;
}

void dropMatchMark() { mark.on = false; }

bool matchMarkShown() { return mark.on; }

void paintMatchMark(HDC dc) {
    if (!mark.on) return;
    if (moved() || !viewState.documentReady || viewState.lineCount == 0) {
        mark.on = false;
        return;
    }
    const Rect& client = viewState.clientRect;
    uint32_t first = lineForOffset(viewState.lineTable, mark.start);
    uint32_t last = lineForOffset(viewState.lineTable, mark.start + mark.length - 1);
    int32_t bandBottom = client.bottom - viewState.marginBottom;
    for (uint32_t line = first; line <= last; ++line) {
        if (line < viewState.firstLine) continue;
        int64_t y =
            int64_t(viewState.firstLineY) + int64_t(line - viewState.firstLine) * viewState.lineHeight;
        if (y >= bandBottom) break;
        RECT row = {viewState.marginLeft, LONG(y), client.right - viewState.marginRight,
                    LONG(y + viewState.lineHeight)};
        if (row.top < viewState.marginTop) row.top = viewState.marginTop;
        if (row.bottom > bandBottom) row.bottom = bandBottom;
        if (row.top < row.bottom) InvertRect(dc, &row);
    }
}

bool dropMatchMarkForTick() {
    if (!mark.on || !moved()) return false;
    mark.on = false;
    return true;
}
