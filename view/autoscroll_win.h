// The autoscroll engine's Win32 side: the periodic multimedia timer whose tick moves the text up one
// pixel, the speed steps that restart it, the autoscroll command, and the one-shot mouse-idle timer.
// Both timer routines run on the system's timer thread; everything declared here is called on the
// user-interface thread. The tick touches the view only while it holds viewState.busy, and it never
// holds busy while it waits for this thread (it sets the rate text after releasing it).
#pragma once

#include <windows.h>

// Autoscroll on (the timer started at the speed's period) and off.
void startAutoscroll();
void stopAutoscroll();

// One tick, as the live timer's routine runs it: nothing while the main window is minimised (and no
// second view shows the text) or a
// paint holds busy (the tick is skipped, not queued); otherwise the text moved on under busy, the tick
// counted for the rate, the tick paint asked for (askForTickPaint) and, when the rate's window
// closed, the rate text set. True when the text moved. The timer thread (or the tests) call it.
bool autoscrollTimerStep();

// One speed step from the trackbar's position (while a words-per-minute rate is held, the rate steps
// by five words instead); a running timer is replaced by one of the new period (the
// new one started before the old one is killed). The trackbar's drag steps through these.
void faster();
void slower();

// The panel's Faster and Slower buttons: one step (direction > 0 faster, < 0 slower), and the speed
// indicator shown even when the step was refused at an end of the range, so that the user sees why
// nothing moved.
void stepSpeedShown(int direction);

// The panel's autoscroll button: autoscroll started when it is off, stopped when it is on, then the
// keyboard focus back to the main window. With a countdown set, a start counts it down first (the
// figure in the view), and a second request while it counts calls the start off.
void toggleAutoscroll();

// The view's WM_TIMER: the countdown's second (true), or another timer (false).
bool onCountdownTimer(WPARAM timer);

// The main window's Autoscroll command (Insert, keypad 0): the low-window warning, or nothing when the
// whole text is in view, or toggleAutoscroll.
void autoscrollCommand();

// The main window's Slower and Faster commands (Left, Right): the panel's step, then the focus back.
void speedStepCommand(int direction);

// The timer replaced by one at the period now in force (the held rate's or the speed's) when
// autoscroll runs and the period changed: after the held rate was switched on or off.
void restartAutoscrollTimer();

// Kills the autoscroll timer, clears autoscrollOn and waits until no tick is inside its routine (the
// Wave mode's end of text, and stopAutoscroll).
void killAutoscrollTimer();

// The display is kept on (the system asked to hold off its display idle timer) exactly while the text
// moves: autoscroll on and the main window not minimised (or a second view open). Starting, stopping and the
// speed steps call it themselves; the main window's size handler calls it for minimising and restoring.
void updateDisplayRequest();

// The view's mouse moves and clicks: the cursor is hidden ten seconds after the last one.
void restartIdleTimer();

// Shutdown: both timers stopped, and no timer routine still running, before the text is released.
void stopViewTimers();
