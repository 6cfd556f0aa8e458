// The main window's keys, wheel and cursor: the key table, one line per wheel message, and hiding
// the cursor when the mouse has rested over the view. User-interface thread; no state of their own.
#pragma once

#include <windows.h>

// WM_KEYDOWN: the prompter's keys (the remote keys when they are on, the media play/pause key always),
// the command table's key presses (app/commands_win.h), then the scroll keys; every key, known or not,
// answers 0 without default processing.
LRESULT onKeyDown(WPARAM key);

// WM_APPCOMMAND: the media play/pause command starts and stops autoscroll (TRUE); any other command
// goes on to the default handling (FALSE).
LRESULT onAppCommand(LPARAM lParam);

// WM_MOUSEWHEEL: one line whatever the distance, as an Up or Down key sent to the main window.
LRESULT onMouseWheel(WPARAM wParam);

// kViewClickMessage, a left click in the view: with click scrolling on (only a stored 1 counts as on; a
// damaged settings value stays off), a page up in the upper half, down in the lower, through the main
// window's keys.
LRESULT onViewClick(bool upperHalf);

// kHideCursorMessage from the mouse-idle timer.
LRESULT hideCursor();
