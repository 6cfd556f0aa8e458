// The autoscroll engine's Win32 side: the periodic multimedia timer whose tick moves the text up one
// pixel, the speed steps that restart it, the autoscroll command, and the one-shot mouse-idle timer.
// Both timer routines run on the system's timer thread; everything declared here is called on the
// user-interface thread. The tick touches the view only while it holds viewState.busy, and it never
// holds busy while it waits for this thread (it sets the rate text after releasing it).
#pragma once

#include <windows.h>

// The panel's command 107 toggles between these two.
void startAutoscroll();
void stopAutoscroll();

// The panel's commands 105 and 104: one speed step from the trackbar's position; a running timer is
// replaced by one of the new period (the new one started before the old one is killed).
void faster();
void slower();

// The main window's command 134 (Insert, keypad 0): the low-window warning, or nothing when the whole
// text is in view, or the panel's command 107.
void autoscrollCommand();

// The main window's commands 135 and 136: the panel's own 104 or 105, then the focus back.
void slowerCommand();
void fasterCommand();

// Kills the autoscroll timer, clears autoscrollOn and waits until no tick is inside its routine (the
// Wave mode's end of text, and stopAutoscroll).
void killAutoscrollTimer();

// The display is kept on (the system asked to hold off its display idle timer) exactly while the text
// moves: autoscroll on and the main window not minimised. Starting, stopping and the speed steps call
// it themselves; the main window's size handler calls it for minimising and restoring.
void updateDisplayRequest();

// The view's mouse moves and clicks: the cursor is hidden ten seconds after the last one.
void restartIdleTimer();

// Shutdown: both timers stopped, and no timer routine still running, before the text is released.
void stopViewTimers();

// Private messages to the main window: the Wave mode's line step and hiding the mouse cursor.
constexpr UINT kWaveStepMessage = WM_USER + 8;
constexpr UINT kHideCursorMessage = WM_USER + 10;
