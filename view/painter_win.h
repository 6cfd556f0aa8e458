// The painter: the view's picture, every line from firstLine down, fully justified, the text running
// on from its last line to its first while autoscroll is on. WM_PAINT draws the whole view; the
// autoscroll ticks ask for a tick paint instead, which moves the picture already on screen and draws
// only the rows the move uncovers. User-interface thread, except askForTickPaint.
#pragma once

#include <windows.h>

#include <cstdint>

#include "view/private_messages_win.h"

// WM_PAINT: the whole view, under busy (when a tick holds it, the view stays invalid and is painted
// after the step).
void paintView();

// One display line (text units start .. end, its CR LF included when it has one) drawn at y outside
// a paint, with its opaque background in backColor, clipped to the text band: the Wave mode's line
// steps.
// lastLine: the text's last line, which keeps its natural widths as a paragraph's last line does.
void drawLine(uint32_t start, uint32_t end, int32_t y, bool lastLine);

// The autoscroll tick's request for its picture, made on the timer thread after the step: a tick
// paint is posted to the view unless one is already waiting.
void askForTickPaint();
// The view's tick paint (kTickPaintMessage): the picture moved up by the tick steps since the last one
// and the rows they bring into view drawn, or, when the view changed otherwise, a full repaint asked for.
void paintTicks();

// The view window's WM_CREATE: the painter's own record (the last picture, the line being drawn, the
// entering line's bitmap, the tick paint waiting) made for it; false when there is no memory for it.
bool makePainter();

// The view window is going: the painter's record is released with everything it holds (a tick paint
// posted to the view is lost with it). The next view window starts afresh.
void releasePainter();
