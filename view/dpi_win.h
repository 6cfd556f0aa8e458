// The resolution the program draws at: the dots per inch of the monitor a window is on, and the
// system's sizes at a resolution. The per-monitor calls came with Windows 10 and are looked up at run
// time; without them the screen's resolution stands for every monitor.
#pragma once

#include <windows.h>

// Sent when the window's monitor or its resolution changes (Windows 8.1 on).
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

// The window's dots per inch (96 when nothing answers).
UINT windowDpi(HWND window);

// The screen device context's dots per inch: what the system's own dialogs count points with.
UINT screenDpi();

// GetSystemMetrics(index) for a monitor of dpi dots per inch.
int systemMetricForDpi(int index, UINT dpi);

// A size counted at 96 dpi, in pixels of the view's resolution (viewState.dpi).
int viewPixels(int pixelsAt96);
