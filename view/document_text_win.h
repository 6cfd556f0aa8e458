// The text on screen changing hands: every new text (the banner, an opened document, the tests' texts)
// comes in through installDocumentText, and the last one goes with releaseDocument. Both take busy
// themselves, so a tick never steps over a line table being released; the caller must not hold it.
// The new text is not laid out here: relayout (view/font_layout_win.h) breaks it into lines.
#pragma once

#include "view/view_state.h"

// The shown text and its line table released and `text` made the shown text (its block is the view's
// from now on, released whole with it). The line count is 0 until the next re-layout.
void installDocumentText(const DocumentText& text);

// Releases the text, its line table and the widths cache with its fallback fonts (shutdown).
void releaseDocument();
