// The scroll bar and the position display: the scroll bar's range, page and position, and how far
// into the text the top line is, in the panel's position field. User-interface thread.
#pragma once

#include <windows.h>

// The scroll bar: range 0 .. lineCount, the given page, position firstLine.
void setScrollBar(UINT page);

// The position field: the percentage of the text before the top line, then ("37% · Глава 3") the
// title of the chapter the top line is in, when the document's contents name one.
void showPosition();

// Invalidates the view, sets the scroll bar (page visibleLines) and the position field.
void refreshPosition();
