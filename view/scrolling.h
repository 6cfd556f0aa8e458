// The arithmetic of manual scrolling: where each scroll operation puts the first line, the position
// percentage, and the row arithmetic of the Wave mode's line steps. Pure routines; the Win32 side
// sets firstLineY = marginTop before every operation (even one that leaves the line unchanged),
// stores the new first line and refreshes the scroll bar and the position display when it moved.
#pragma once

#include <cstdint>

#include "view/view_state.h"

enum ScrollOperation : uint8_t {
    kScrollLineUp = 0,
    kScrollLineDown,
    kScrollPageUp,
    kScrollPageDown,
    kScrollThumbTrack,
    kScrollHome,
    kScrollEnd,
};

// moved false: nothing more happens (no refresh). moved true: firstLine is the new first line and the
// caller refreshes, even when the number is the one it had (Home at the top, a page of one line).
struct ScrollTarget {
    bool moved = false;
    uint32_t firstLine = 0;
};

// Where operation puts the first line of a text of lineCount lines with visibleLines whole rows.
// trackPosition is the scroll bar's tracking position, read only by kScrollThumbTrack (held within
// the scroll bar's range 0 .. lineCount). Down and End keep the bottom row free at the end: the first
// line goes at most to lineCount - visibleLines + 1. A view without a whole row (visibleLines 0)
// counts as one row, so no step ever passes the end. The Wave mode's line steps are not here.
ScrollTarget scrollTarget(ScrollOperation operation, uint32_t firstLine, uint32_t lineCount,
                          uint32_t visibleLines, int32_t trackPosition = 0);

// The position display: 100 when firstLine + visibleLines > lineCount (the end is in view);
// otherwise the start of line firstLine x 100 / textLength, rounded down, never above 100. The table
// is read only at a line it holds; an empty text or a line outside the table reads 100.
uint32_t positionPercent(const LineTable& table, uint32_t lineCount, uint32_t firstLine,
                         uint32_t visibleLines, uint32_t textLength);

// The percentage as the field shows it, "N%", terminated; out holds at least 12 bytes. The length.
uint32_t formatPercent(uint32_t percent, char* out);

// The Wave mode's line steps (only while autoscroll runs in that mode). Each rewrites one row of the
// band in place and moves a one-pixel marker line under the newest row. The routines update the
// fields (firstLine, waveRow, waveNextLine) and say what to draw; call them while holding busy.
struct WaveStep {
    bool endReached = false;   // waveLineDown: the end is in view; stop autoscroll, refresh, invalidate
    bool backAtStart = false;  // waveLineUp: the top was reached; invalidate and erase the marker
    bool drawLine = false;     // line exists and is to be drawn at rowY (topLineOffset = its start)
    uint32_t line = 0;
    int32_t rowY = 0;
    int32_t markerY = 0;  // the new marker runs from (3, markerY) to (client width - 3, markerY)
};

// Line down. With the end in view firstLine goes on by two (at most lineCount - 1) and endReached is
// set; otherwise line waveNextLine is written into row waveRow, the marker goes under it and the
// fields advance (firstLine, waveNextLine, waveRow by one, the row wrapping after the last one).
WaveStep waveLineDown(uint32_t& firstLine, uint32_t& waveRow, uint32_t& waveNextLine, uint32_t lineCount,
                      uint32_t visibleLines, uint32_t lineHeight, int32_t marginTop);

// Line up (the caller has checked firstLine > 0). Steps the fields back by one; at the top
// backAtStart is set (waveRow 1, waveNextLine = visibleLines); otherwise line
// waveNextLine - visibleLines is written into row waveRow and the marker goes above it (or to the
// band's bottom when that row is the top one).
WaveStep waveLineUp(uint32_t& firstLine, uint32_t& waveRow, uint32_t& waveNextLine, uint32_t lineCount,
                    uint32_t visibleLines, uint32_t lineHeight, int32_t marginTop);

// Where the next Wave line step writes after a start or a page move: the row under the last one.
inline uint32_t waveNextLineAfterMove(uint32_t firstLine, uint32_t visibleLines) {
    return firstLine + visibleLines;
}
