/*
 * Works out where a scroll leads and how far the reading has come, from values passed in and
 * without touching a window. scrollTarget returns the new top line, or a target without `moved`
 * set when the view is to stay. The wave functions serve a view redrawn one row at a time: they
 * change the caller's firstLine, waveRow and waveNextLine in place, and return the row to draw and
 * the place of the marker. These three must be kept together between calls, as each step builds on
 * the last.
 */
#include "view/scrolling.h"

#include "base/decimal.h"
#include "view/line_table.h"

namespace {

ScrollTarget to(uint32_t line) {
    ScrollTarget target;
    target.moved = true;
    target.firstLine = line;
    return target;
}

// The row y of a wave row (1-based) in the band; 64-bit so that a damaged row cannot wrap.
int32_t rowTop(uint32_t row, uint32_t lineHeight, int32_t marginTop) {
    // `row` must be at least 1, as row - 1 is unsigned. Row 3 with lineHeight 20 and marginTop 5
    // starts at 45.
    int64_t y = int64_t(row - 1) * lineHeight + marginTop;
    if (y > INT32_MAX) return INT32_MAX;
    return int32_t(y);
}

}  // namespace

ScrollTarget scrollTarget(ScrollOperation operation, uint32_t firstLine, uint32_t lineCount,
                          uint32_t visibleLines, int32_t trackPosition) {
    // 64-bit throughout: visibleLines is huge when the window is lower than its margins.
    const uint64_t rows = visibleLines ? visibleLines : 1;
    const uint64_t first = firstLine;
    const uint64_t count = lineCount;
    switch (operation) {
    case kScrollLineUp:
        if (firstLine == 0) return {};
        return to(firstLine - 1);
    case kScrollLineDown:
        // With 100 lines and 20 rows the last step goes from 80 to 81, which leaves one blank row
        // under the text. Page down and End stop at the same line, count - rows + 1.
        if (count > first + rows - 1) return to(firstLine + 1);
        return {};
    case kScrollPageDown: {
        if (count <= first + rows - 1) return {};
        // The bottom row's line becomes the top one, so a page overlaps by a line: 0 goes to 19,
        // while 75 would go to 94 and is held at 81.
        uint64_t page = first + rows - 1;
        uint64_t last = count - rows + 1;  // count >= rows here
        return to(uint32_t(page < last ? page : last));
    }
    case kScrollPageUp:
        if (firstLine == 0) return {};
        return to(first > rows - 1 ? uint32_t(first - (rows - 1)) : 0);
    case kScrollThumbTrack:
        if (trackPosition < 0) return to(0);
        // The negative case is gone by now, so the cast keeps the value.
        return to(uint32_t(trackPosition) > lineCount ? lineCount : uint32_t(trackPosition));
    case kScrollHome: return to(0);
    case kScrollEnd:
        if (count <= rows) return {};
        return to(uint32_t(count - rows + 1));
    }
    return {};
}

uint32_t positionPercent(const LineTable& table, uint32_t lineCount, uint32_t firstLine,
                         uint32_t visibleLines, uint32_t textLength) {
    if (uint64_t(firstLine) + visibleLines > lineCount) return 100;
    // The global scope is needed because the parameter hides the function lineCount. The test also
    // keeps lineStart within the table and the division away from zero.
    if (textLength == 0 || firstLine >= ::lineCount(table)) return 100;
    uint64_t percent = uint64_t(lineStart(table, firstLine)) * 100 / textLength;
    return percent > 100 ? 100 : uint32_t(percent);
}

uint32_t formatPercent(uint32_t percent, char* out) {
    uint32_t length = formatDecimal(percent, out);
    // `out` needs room for the digits, the sign and the zero; the returned length leaves out the
    // zero.
    out[length++] = '%';
    out[length] = 0;
    return length;
}

WaveStep waveLineDown(uint32_t& firstLine, uint32_t& waveRow, uint32_t& waveNextLine, uint32_t lineCount,
                      uint32_t visibleLines, uint32_t lineHeight, int32_t marginTop) {
    WaveStep step;
    if (waveRow == 0 || uint64_t(waveRow) >= uint64_t(visibleLines) + 1) waveRow = 1;
    // With no line left below the view nothing is drawn: the top line moves on by two, at most to
    // the last line, and the caller learns that the end is reached.
    if (uint64_t(lineCount) <= uint64_t(firstLine) + visibleLines) {
        uint64_t target = uint64_t(firstLine) + 2;
        uint32_t last = lineCount ? lineCount - 1 : 0;
        firstLine = target > last ? last : uint32_t(target);
        step.endReached = true;
        return step;
    }
    step.rowY = rowTop(waveRow, lineHeight, marginTop);
    step.line = waveNextLine;
    step.drawLine = waveNextLine < lineCount;
    // The marker sits at the drawn row's lower edge, where the next row will be overwritten.
    int64_t marker = int64_t(step.rowY) + lineHeight;
    step.markerY = marker > INT32_MAX ? INT32_MAX : int32_t(marker);
    waveNextLine += 1;
    firstLine += 1;
    waveRow += 1;
    // With 20 visible lines, row 20 is followed by row 1.
    if (uint64_t(waveRow) >= uint64_t(visibleLines) + 1) waveRow = 1;
    return step;
}

WaveStep waveLineUp(uint32_t& firstLine, uint32_t& waveRow, uint32_t& waveNextLine, uint32_t lineCount,
                    uint32_t visibleLines, uint32_t lineHeight, int32_t marginTop) {
    WaveStep step;
    if (firstLine == 0) return step;
    if (waveRow == 0 || uint64_t(waveRow) > visibleLines) waveRow = 1;
    firstLine -= 1;
    waveRow -= 1;
    waveNextLine -= 1;
    if (firstLine == 0) {
        // Back at the first line the wave starts afresh: row 1 is next to be overwritten, with the
        // first line below the view.
        waveRow = 1;
        waveNextLine = visibleLines;
        step.backAtStart = true;
        return step;
    }
    if (waveRow == 0) waveRow += visibleLines;
    if (waveRow == 0) waveRow = 1;  // a view without a whole row
    step.rowY = rowTop(waveRow, lineHeight, marginTop);
    int64_t line = int64_t(waveNextLine) - visibleLines;
    step.drawLine = line >= 0 && line < int64_t(lineCount);
    step.line = step.drawLine ? uint32_t(line) : 0;
    if (step.rowY > marginTop) {
        step.markerY = step.rowY;
    } else {
        // For the top row the marker goes to the lower edge of the last row, where waveLineDown
        // leaves it after drawing that row.
        int64_t bottom = int64_t(visibleLines) * lineHeight + marginTop;
        step.markerY = bottom > INT32_MAX ? INT32_MAX : int32_t(bottom);
    }
    return step;
}
