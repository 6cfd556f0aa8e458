// The arithmetic of the second view, a window that shows the same text as the main view in a layout
// of its own (its own width and font size): where the main view's position stands in that layout, how
// far the second view's picture moved since it was drawn, and its line height for its font size. A
// position is the line at the top of the band and how many of its rows have gone above the band's top.
#pragma once

#include <cstdint>

#include "view/view_state.h"

struct LinePosition {
    uint32_t line = 0;
    uint32_t rowsGone = 0;  // 0 .. lineHeight - 1
};

// The main view's position `at` (in table `from`, lines fromHeight rows high) in table `to` (lines
// toHeight rows high, the same text of textLength units broken otherwise): the point of the text at
// the band's top is taken as a fraction of its line's units, and the line of `to` holding that unit
// shows the same fraction of its rows gone. So the second view moves on whenever the main one does,
// never backwards, and in two equal layouts it stands exactly where the main view stands.
LinePosition followPosition(const LineTable& from, uint32_t fromHeight, LinePosition at, const LineTable& to,
                            uint32_t toHeight, uint32_t textLength);

// How many rows the picture moves from `from` to `to` going forward (after the last of lineCount
// lines the first one follows): kNotForward when `to` lies behind `from`, is `from` itself after a
// whole round, or is more than `most` rows ahead.
constexpr uint32_t kNotForward = UINT32_MAX;
uint32_t rowsForward(LinePosition from, LinePosition to, uint32_t lineCount, uint32_t lineHeight,
                     uint32_t most);

// The second view's line height, mainLineHeight scaled as its character height ownHeight to the main
// view's mainHeight (both in pixels): at least one row.
uint32_t scaledLineHeight(uint32_t mainLineHeight, uint32_t mainHeight, uint32_t ownHeight);
