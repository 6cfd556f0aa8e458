// The speed indicator: for a moment after each speed step (keys, menu, the panel's buttons, the
// trackbar) a small window over the bottom of the view shows the step and the rate it stands for,
// "Скорость 15 · 67 пикс./с", then goes by itself. It is a topmost tool window of its own, owned by
// the main window, never activated and transparent to the mouse, so the view's picture and focus stay
// as they are. The window and its font are made at the first step and go with the main window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// How long the indicator stays after the last step.
constexpr UINT kSpeedIndicatorMs = 1500;

// The indicator's text for a step of a mode: the step, then the pixels per second of its one-pixel
// tick (or one pixel in so many seconds for a tick slower than a second), in Windows-1251. The pixels
// are 96-dpi ones at every resolution, as the panel's rate counts them: a step names one reading
// speed on every monitor, while the text moves dpi / 96 of the monitor's pixels a tick.
// While a words-per-minute rate is held the step gives way to that rate ("Темп 150 сл./мин"); and
// while autoscroll runs, the words per minute counted at the reading line follow.
struct WordsShown {
    uint32_t held = 0;     // the rate held, or 0
    uint32_t counted = 0;  // the rate counted over the last ten seconds, or 0 for none
};
void speedIndicatorText(uint32_t scrollMode, uint32_t speed, uint32_t maxTimerPeriod, char* out, size_t size,
                        const WordsShown& words = WordsShown());

// Shows the current speed, or refreshes it and starts its time again when it is showing; below it,
// while a document is shown, the time left at that speed. Words per minute are the one figure counted
// at the reading line, beside the speed.
void showSpeedIndicator();
// The same, with the chapter and the percentage before the time left ("where am I").
void showSpeedIndicatorWith(bool whereAmI);
// Takes it away now (as its time running out does); tests take it out of their pictures of the view.
void hideSpeedIndicator();
// The indicator window, or null before the first step.
HWND speedIndicatorWindow();
