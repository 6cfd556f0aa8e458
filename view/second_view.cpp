/*
 * Carries a reading position from one line layout of a text to another and measures how far it has
 * moved. The position becomes a point in the text, which both layouts share, and from there a line
 * and row of the other layout. The distance in rows between two such positions decides whether a
 * picture can be moved or must be drawn whole.
 */
#include "view/second_view.h"

#include "view/layout.h"
#include "view/line_table.h"

namespace {

// Positions inside a line in 1/65536 of a unit, so that a row of a long line still moves the point.
constexpr uint32_t kFractionBits = 16;

}  // namespace

LinePosition followPosition(const LineTable& from, uint32_t fromHeight, LinePosition at, const LineTable& to,
                            uint32_t toHeight, uint32_t textLength) {
    uint32_t fromCount = lineCount(from), toCount = lineCount(to);
    if (fromCount == 0 || toCount == 0 || fromHeight == 0 || toHeight == 0) return LinePosition{};
    uint32_t line = at.line < fromCount ? at.line : 0;
    uint32_t rowsGone = at.rowsGone < fromHeight ? at.rowsGone : fromHeight - 1;
    uint64_t start = lineStart(from, line), end = lineEnd(from, line, textLength);
    // Rows gone count as a share of the line's units: 5 of 20 rows into a line from 100 to 140 is
    // point 110.
    uint64_t point = (start << kFractionBits) + ((end - start) * rowsGone << kFractionBits) / fromHeight;

    LinePosition shown;
    shown.line = lineForOffset(to, uint32_t(point >> kFractionBits));
    uint64_t toStart = lineStart(to, shown.line), toEnd = lineEnd(to, shown.line, textLength);
    uint64_t units = (toEnd - toStart) << kFractionBits;
    uint64_t into = point - (toStart << kFractionBits);
    if (units == 0) return shown;
    // Rounded to the nearest row, so that two equal layouts give back the very row.
    uint64_t rows = (into * toHeight + units / 2) / units;
    // Rounding up can reach toHeight, which is already the next line's top.
    shown.rowsGone = uint32_t(rows < toHeight ? rows : toHeight - 1);
    return shown;
}

uint32_t rowsForward(LinePosition from, LinePosition to, uint32_t lineCount, uint32_t lineHeight,
                     uint32_t most) {
    if (lineCount == 0 || lineHeight == 0 || from.line >= lineCount || to.line >= lineCount)
        return kNotForward;
    if (from.line == to.line)
        return to.rowsGone >= from.rowsGone && to.rowsGone - from.rowsGone <= most
                   ? to.rowsGone - from.rowsGone
                   : kNotForward;
    uint64_t lines = (uint64_t(to.line) + lineCount - from.line) % lineCount;
    // Equal lines returned above, so lines is at least 1. At height 20, last line's row 15 to
    // first line's row 5: 0 + 5 + 5 = 10.
    uint64_t rows = (lines - 1) * lineHeight + (lineHeight - from.rowsGone) + to.rowsGone;
    return rows <= most ? uint32_t(rows) : kNotForward;
}

uint32_t scaledLineHeight(uint32_t mainLineHeight, uint32_t mainHeight, uint32_t ownHeight) {
    if (mainHeight == 0 || ownHeight == mainHeight) return mainLineHeight;
    uint64_t rows = (uint64_t(mainLineHeight) * ownHeight + mainHeight / 2) / mainHeight;
    // Callers divide by the height, so it never becomes 0.
    if (rows == 0) return 1;
    return rows > UINT16_MAX ? UINT16_MAX : uint32_t(rows);
}
