// The colours the view is shown in: the stored ones (viewState.textColor, backColor), or, while the
// system is in high contrast, the system's window text and window colours; the stored ones stay what
// the settings file keeps. And the main window's title bar, asked to be dark over a dark view on
// systems that offer it (looked up at run time; elsewhere nothing happens). User-interface thread.
#pragma once

#include <windows.h>

COLORREF shownTextColor();
COLORREF shownBackColor();

// Reads the system's high-contrast state again (at start and on WM_SETTINGCHANGE), sets the text
// colour of the view's device context, asks for the title bar that suits the background and, when
// redraw, repaints the view.
void refreshWindowColours(bool redraw);
