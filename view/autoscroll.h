// The arithmetic of autoscroll: the timer period of a speed step in each scroll mode, the one-pixel
// step of a tick with the endless wrap to the first line, the speed steps of the faster and slower
// buttons and of a dragged speed thumb, and the ticks-per-second window. Pure routines: the Win32
// side claims ViewState::busy, passes the fields in and starts, kills or invalidates what they say.
#pragma once

#include <cstdint>

#include "view/line_table.h"
#include "view/view_state.h"

constexpr uint32_t kRateWindowMs = 2000;  // the ticks-per-second display counts over two seconds

// The top of the speed range: 20 in the Smooth mode, 61 otherwise.
uint32_t speedMaximum(uint32_t scrollMode);

// speed brought into 1 .. speedMaximum(scrollMode).
uint32_t clampSpeed(uint32_t speed, uint32_t scrollMode);

// Milliseconds per one-pixel step. Smooth: the fixed table. HalfScreen: (61 - speed) x 3000, 3000 for
// 0. Wave: (61 - speed) x 200, 100 for 0. For HalfScreen and Wave a period p not below maxTimerPeriod
// becomes p / k for the smallest k >= 2 that brings it to at most maxTimerPeriod. maxTimerPeriod 0
// means the timer's limits are unknown and nothing is divided (a period of 0 is no timer at all).
// The speed is clamped first; the result is never 0.
uint32_t tickPeriodFor(uint32_t scrollMode, uint32_t speed, uint32_t maxTimerPeriod);

// One tick: the text moves up one pixel. While the first line still shows more than one pixel row
// in the band, firstLineY -= 1; otherwise the next line takes the top at marginTop, and after the
// last line (firstLine >= lineCount) the first one follows again (firstLine = 0).
void autoscrollStep(uint32_t& firstLine, int32_t& firstLineY, uint32_t lineHeight, int32_t marginTop,
                    uint32_t lineCount);

// The pixels one tick moves the text at dpi: dpi / kBaseDpi on average, in whole pixels spread evenly
// over the ticks (at 144: 1, 2, 1, 2, ...), the remainder carried in phase. Always 1 at kBaseDpi.
uint32_t tickPixels(uint32_t& phase, uint32_t dpi);

// The reading position follows the text: the line that has come to the top, by a tick or by a move
// of the reader's, is the one topLineOffset names from then on, so that a re-layout and the
// document's record keep it on screen. Not while an open holds the position (positionHeld), nor
// while no table holds the line (a text being replaced). Call only while holding busy.
inline void followTopLine(ViewPlacement& view) {
    if (view.firstLine < lineCount(view.lineTable) && !view.positionHeld)
        view.topLineOffset = lineStart(view.lineTable, view.firstLine);
}

// The tick's step on the view's own fields; the line count comes from the table, as the tick has it.
// Call only while holding busy.
inline void autoscrollStep(ViewPlacement& view) {
    uint32_t before = view.firstLine;
    autoscrollStep(view.firstLine, view.firstLineY, view.lineHeight, view.marginTop,
                   lineCount(view.lineTable));
    if (view.firstLine != before) followTopLine(view);
}

// One tick at the view's resolution: tickPixels one-pixel steps. Call only while holding busy.
inline void autoscrollTick(ViewState& view) {
    for (uint32_t n = tickPixels(view.tickPhase, view.dpi); n != 0; --n) autoscrollStep(view);
}

// The ticks-per-second window, counted by each tick at the system time now (milliseconds, may wrap).
// While fewer than 2000 ms have passed since rateWindowStart the tick is counted and the result is
// false. Otherwise the window closes: shown = tickCount / 2 rounded up (pixels per second at 96 dpi,
// whatever the monitor's resolution: a tick moves the text one 96-dpi pixel's length), the
// window restarts at now with a count of 0 (the closing tick is not counted) and the result is true.
bool countRateTick(uint32_t& tickCount, uint32_t& rateWindowStart, uint32_t now, uint32_t& shown);

// The faster (direction +1) and slower (direction -1) buttons: speed = the trackbar's position
// (clamped to the mode's range); if that is already at the end of the range in the direction, the
// result is false and nothing more happens. Otherwise speed steps once and the result is true: the
// caller moves the trackbar to speed and, while autoscroll runs, restarts the timer with the new
// period.
bool stepSpeed(uint32_t trackbarPosition, int direction, uint32_t scrollMode, uint32_t& speed);

// The speed left by one thumb-track notification of the speed trackbar at position while the speed
// was oldSpeed: one step beyond the position in the direction of the drag (within the range), or
// the position itself when it did not move.
uint32_t speedAfterThumbTrack(uint32_t oldSpeed, uint32_t position, uint32_t scrollMode);

// What the autoscroll command (menu, Insert) is to do.
enum AutoscrollCommandAction : uint8_t {
    kAutoscrollToggle = 0,     // press the panel's IDC_PANEL_AUTOSCROLL: autoscroll starts or stops
    kAutoscrollWarnLowWindow,  // the window is lower than two lines: the warning, nothing else
    kAutoscrollNothing,        // the whole text is in view
};
AutoscrollCommandAction autoscrollCommandAction(uint32_t clientHeight, uint32_t lineHeight,
                                                uint32_t visibleLines, uint32_t lineCount);
