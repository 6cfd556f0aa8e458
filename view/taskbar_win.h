// The taskbar button shows the reading position as progress while autoscroll runs, through the
// shell's taskbar interface (ITaskbarList3), made when autoscroll first starts and again when the
// taskbar comes back (its "TaskbarButtonCreated" message). Where there is no such interface (older
// systems, Wine) nothing is shown and nothing else changes. User-interface thread.
#pragma once

#include <windows.h>

// The message the shell sends when the main window's taskbar button is (re)created.
UINT taskbarButtonCreatedMessage();
void onTaskbarButtonCreated();

// Autoscroll started: the progress is shown from now on, at the position of the top line, and kept
// up to date twice a second. Stopped: the progress goes.
void startTaskbarProgress();
void stopTaskbarProgress();

// The main window goes: the progress goes with it and the interface is let go.
void releaseTaskbar();
