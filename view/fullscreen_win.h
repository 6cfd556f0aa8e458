// Full screen: the main window as a borderless popup over the whole monitor it is on, without menu
// bar, panel or scroll bar. While it lasts, the main menu rides on viewHandles.menuStrip (shown when the
// mouse touches the view's top edge) and the scroll bar lives in the invisible scrollBarHolder; both are
// made from the strip dialog (IDD_FULL_SCREEN_STRIP) on entering and destroyed on leaving. User-interface
// thread only.
#pragma once

#include <windows.h>

// The main window's timer kFullScreenTimer: full screen viewHandles.fullScreenDelay after an open with
// the auto-full-screen option.
constexpr UINT_PTR kFullScreenTimer = 10;

// Enters full screen when not in it, leaves it when in it. The Full screen command's menu mark follows
// when the menu next opens (the main window's WM_INITMENUPOPUP, which the strip forwards).
void toggleFullScreen();

// The close handler's step: the windowed frame, menu, panel, scroll bar and placement come back, but
// viewState.fullScreen stays set, so that the save pass keeps the placement stored on entering.
void restoreWindowForClose();

// The view's WM_MOUSEMOVE: in full screen, y at most 3 (view client coordinates) shows the strip
// across the top of the main window, anything lower hides it.
void trackMenuStrip(int y);

// After an open with the auto-full-screen option: kFullScreenTimer started.
void startFullScreenTimer();

// kFullScreenTimer's routine: enters full screen and stops unless the window is already in it (then it fires
// again).
void CALLBACK fullScreenTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

// The monitor for a window whose centre is at `centre`: the first of `count` rectangles that holds it,
// both edges included on each axis; when none does, the one nearest to it (the first of equals).
// -1 when count is 0.
int pickMonitor(const RECT* monitors, int count, POINT centre);
