// The autoscroll engine on the multimedia timer. The tick runs on the timer thread and the user-
// interface thread kills and replaces timers under it, so three rules keep the two apart:
// - The tick steps the text only while it holds busy, claimed by compare-and-exchange; it never
//   waits while holding it. The rate text (a synchronous call into this thread) is set after busy is
//   released, so the user-interface thread's claimBusy never spins against a tick that waits for it.
// - viewHandles.liveTimer names the one timer whose ticks count. A tick of any other timer (an old one still
//   firing while a speed change replaces it, or one that fires after it was killed) does nothing.
// - timeKillEvent may return while the routine is still running, so every timer routine counts
//   itself in viewHandles.routinesInside, and whoever must know that no routine runs any more (stopping, the
//   destroy handler before the text is released) waits for the count to drop to zero while it keeps
//   serving the messages a tick may be sending. Each routine raises the count before it reads
//   viewHandles.liveTimer, and the killer clears viewHandles.liveTimer before it reads the count, so a
//   routine that the waiter did not see can only find viewHandles.liveTimer changed and leave.
#include "view/autoscroll_win.h"

#include <commctrl.h>
#include <mmsystem.h>

#include <cstdio>

#include "res/resource.h"
#include "base/app_state_win.h"
#include "base/system_libraries_win.h"
#include "view/autoscroll.h"
#include "view/busy_win.h"
#include "view/painter_win.h"
#include "view/private_messages_win.h"
#include "view/scrolling.h"
#include "view/speed_indicator_win.h"
#include "view/taskbar_win.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

constexpr UINT kTickResolution = 10;
constexpr UINT kIdleDelay = 10000;
constexpr UINT kIdleResolution = 1000;

void holdDisplay(bool wanted) {
    if (wanted == viewHandles.displayHeld) return;
    viewHandles.displayHeld = wanted;
    SetThreadExecutionState(wanted ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED : ES_CONTINUOUS);
}

// No view shows the text: the main window is minimised and no second view is open.
bool textHidden() { return IsIconic(appState.mainWindow) && !viewHandles.secondView.load(); }

// A rate of words per minute is held in the Smooth mode while one is set.
bool holdingRate() {
    return viewState.prompter.wordsPerMinute != 0 && effectiveScrollMode(viewState.scrollMode) == Smooth;
}

// The period the timer runs at: the held rate's short fixed tick, else the speed's.
uint32_t periodInForce() {
    if (holdingRate()) return kHeldRateTickMs;
    return tickPeriodFor(viewState.scrollMode, viewState.speed, appState.maxTimerPeriod);
}

// The words of line number `line`, wrapped into the text (the lines go on from the last to the first).
uint32_t wordsOfLine(uint32_t line, uint32_t count) {
    line %= count;
    return countWords(documentText.text, lineStart(viewState.lineTable, line),
                      lineEnd(viewState.lineTable, line, documentText.textLength));
}

// The lines about the reading line (or a third of the way down the view) as the tick leaves them.
// Under busy.
ReadingLineWords wordsAtReadingLine() {
    ReadingLineWords at;
    uint32_t count = lineCount(viewState.lineTable);
    if (count == 0 || viewState.lineHeight == 0) return at;
    ReadingBand band =
        readingBand(viewState.prompter.readingLine, viewState.clientRect.bottom, viewState.lineHeight);
    int32_t below = band.middle - viewState.firstLineY;
    if (below < 0) below = 0;
    uint32_t line = viewState.firstLine + uint32_t(below) / viewState.lineHeight;
    at.lineHeight = viewState.lineHeight;
    at.depth = uint32_t(below) % viewState.lineHeight;
    at.current = wordsOfLine(line, count);
    at.previous = wordsOfLine(line + count - 1, count);
    at.next = wordsOfLine(line + 1, count);
    return at;
}

// One tick's move: the held rate's pixels, or the speed's one pixel (dpi / 96 on average), with the
// words that passed the reading line counted either way.
void moveForTick(uint32_t now) {
    ReadingLineWords at = wordsAtReadingLine();
    uint32_t pixels = holdingRate() ? heldRatePixels(viewState.prompterRun.heldRate, at,
                                                     viewState.prompter.wordsPerMinute, kHeldRateTickMs)
                                    : tickPixels(viewState.tickPhase, viewState.dpi);
    for (uint32_t n = pixels; n != 0; --n) autoscrollStep(viewState);
    countPassedWords(viewState.prompterRun.wordCount, now, at.current, at.lineHeight, pixels);
}

void setRateText(uint32_t shown) {
    char text[12];
    snprintf(text, sizeof text, "%u", shown);
    SetDlgItemTextA(appState.panelWindow, IDC_PANEL_RATE, text);
}

void CALLBACK tickTimerFired(UINT timer, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    viewHandles.routinesInside.fetch_add(1);
    if (timer != 0 && timer == viewHandles.liveTimer.load()) autoscrollTimerStep();
    viewHandles.routinesInside.fetch_sub(1);
}

void CALLBACK idleTimerFired(UINT timer, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    viewHandles.routinesInside.fetch_add(1);
    // Taking the identifier out tells restartIdleTimer that this one-shot timer is spent.
    UINT expected = timer;
    if (timer != 0 && viewHandles.liveIdleTimer.compare_exchange_strong(expected, 0))
        PostMessageA(appState.mainWindow, kHideCursorMessage, 0, 0);
    viewHandles.routinesInside.fetch_sub(1);
}

// Serves sent messages (a tick setting the rate text waits for this thread) until no timer routine
// is running.
void waitForTimerRoutines() {
    while (viewHandles.routinesInside.load() != 0) {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        Sleep(1);
    }
}

UINT startTickTimer(UINT period) {
    return late::timeSetEvent(period, kTickResolution, tickTimerFired, 0,
                              TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
}

void redrawAutoscrollButton() {
    InvalidateRect(GetDlgItem(appState.panelWindow, IDC_PANEL_AUTOSCROLL), nullptr, FALSE);
}

void replaceTickTimer(uint32_t period) {
    // The new timer first, so that the text never stands still between the two.
    UINT fresh = startTickTimer(period);
    if (!fresh) return;  // the old timer goes on at the old period
    UINT old = viewHandles.autoscrollTimer;
    viewState.tickPeriod = period;
    viewHandles.autoscrollTimer = fresh;
    viewHandles.liveTimer.store(fresh);
    if (old) late::timeKillEvent(old);
    updateDisplayRequest();
}

void stepSpeedBy(int direction) {
    if (holdingRate()) {
        viewState.prompter.wordsPerMinute = stepWordsPerMinute(viewState.prompter.wordsPerMinute, direction);
        return;
    }
    HWND trackbar = GetDlgItem(appState.panelWindow, IDC_PANEL_SPEED);
    auto position = uint32_t(SendMessageA(trackbar, TBM_GETPOS, 0, 0));
    if (!stepSpeed(position, direction, viewState.scrollMode, viewState.speed)) return;
    SendMessageA(trackbar, TBM_SETPOS, TRUE, LPARAM(viewState.speed));
    SetFocus(appState.mainWindow);
    if (viewState.autoscrollOn) replaceTickTimer(periodInForce());
}

}  // namespace

bool autoscrollTimerStep() {
    if (textHidden()) return false;
    if (!tryClaimBusy(kStepping)) return false;  // a paint runs: skipped, not queued
    DWORD now = GetTickCount();
    moveForTick(now);
    uint32_t shown = 0;
    bool windowClosed = countRateTick(viewState.tickCount, viewState.rateWindowStart, now, shown);
    releaseBusy();
    // Asking for the picture needs nothing of the painter's fields, so it is done outside busy too.
    askForTickPaint();
    if (windowClosed) setRateText(shown);
    return true;
}

void startAutoscroll() {
    if (viewHandles.autoscrollTimer) killAutoscrollTimer();
    viewState.autoscrollOn = true;
    ScrollMode mode = effectiveScrollMode(viewState.scrollMode);
    viewState.tickPeriod = periodInForce();
    viewState.prompterRun.heldRate = HeldRate();
    viewState.prompterRun.wordCount = WordCount();
    if (mode != Smooth) InvalidateRect(appState.viewWindow, nullptr, FALSE);
    if (mode == Wave) {
        viewState.waveNextLine = waveNextLineAfterMove(viewState.firstLine, viewState.visibleLines);
        viewState.waveRow = 1;
    }
    UINT timer = startTickTimer(viewState.tickPeriod);
    viewHandles.autoscrollTimer = timer;
    viewHandles.liveTimer.store(timer);
    if (!timer) viewState.autoscrollOn = false;  // no timer, no autoscroll: the button says so
    if (viewState.autoscrollOn) startTaskbarProgress();
    updateDisplayRequest();
    redrawAutoscrollButton();
    SetFocus(appState.mainWindow);
}

void killAutoscrollTimer() {
    UINT timer = viewHandles.autoscrollTimer;
    viewHandles.liveTimer.store(0);
    viewHandles.autoscrollTimer = 0;
    if (timer) late::timeKillEvent(timer);
    viewState.autoscrollOn = false;
    stopTaskbarProgress();
    updateDisplayRequest();
    waitForTimerRoutines();
}

void updateDisplayRequest() { holdDisplay(viewState.autoscrollOn && !textHidden()); }

void stopAutoscroll() {
    killAutoscrollTimer();
    SetDlgItemTextA(appState.panelWindow, IDC_PANEL_RATE, "");
    if (effectiveScrollMode(viewState.scrollMode) == Wave)
        InvalidateRect(appState.viewWindow, nullptr, FALSE);
    redrawAutoscrollButton();
    SetFocus(appState.mainWindow);
}

void restartAutoscrollTimer() {
    if (viewState.autoscrollOn && periodInForce() != viewState.tickPeriod) replaceTickTimer(periodInForce());
}

void faster() { stepSpeedBy(+1); }
void slower() { stepSpeedBy(-1); }

void stepSpeedShown(int direction) {
    stepSpeedBy(direction < 0 ? -1 : +1);
    showSpeedIndicator();
}

// The countdown before a start: the figure shown in the view for each second left, on a window
// timer of the view's, then autoscroll started. A second request while it counts calls it off.
constexpr UINT_PTR kCountdownTimer = 31;
constexpr UINT kCountdownStepMs = 1000;

void stopCountdown() {
    KillTimer(appState.viewWindow, kCountdownTimer);
    viewState.prompterRun.countdownLeft = 0;
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
}

void countdownStep() {
    if (viewState.prompterRun.countdownLeft > 1) {
        --viewState.prompterRun.countdownLeft;
        InvalidateRect(appState.viewWindow, nullptr, FALSE);
        return;
    }
    stopCountdown();
    startAutoscroll();
}

void toggleAutoscroll() {
    if (viewState.autoscrollOn) {
        stopAutoscroll();
    } else if (viewState.prompterRun.countdownLeft) {
        stopCountdown();
    } else if (viewState.prompter.countdown) {
        viewState.prompterRun.countdownLeft = viewState.prompter.countdown;
        SetTimer(appState.viewWindow, kCountdownTimer, kCountdownStepMs, nullptr);
        InvalidateRect(appState.viewWindow, nullptr, FALSE);
    } else {
        startAutoscroll();
    }
    SetFocus(appState.mainWindow);
}

bool onCountdownTimer(WPARAM timer) {
    if (timer != kCountdownTimer) return false;
    countdownStep();
    return true;
}

void autoscrollCommand() {
    RECT client = {};
    GetClientRect(appState.viewWindow, &client);
    switch (autoscrollCommandAction(uint32_t(client.bottom), viewState.lineHeight, viewState.visibleLines,
                                    viewState.lineCount)) {
    case kAutoscrollWarnLowWindow:
        MessageBoxA(appState.mainWindow,
                    "Автопрокрутка при высоте окна меньшем, чем 2 строки работает некорректно!",
                    kMessageCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    case kAutoscrollNothing: return;
    case kAutoscrollToggle: toggleAutoscroll(); return;
    }
}

void speedStepCommand(int direction) {
    stepSpeedShown(direction);
    SetFocus(appState.mainWindow);
}

void restartIdleTimer() {
    UINT pending = viewHandles.liveIdleTimer.exchange(0);
    if (pending) late::timeKillEvent(pending);  // only a timer that has not fired: a spent one was taken out
    UINT timer = late::timeSetEvent(kIdleDelay, kIdleResolution, idleTimerFired, 0,
                                    TIME_ONESHOT | TIME_CALLBACK_FUNCTION);
    viewHandles.idleTimer = timer;
    viewHandles.liveIdleTimer.store(timer);
}

void stopViewTimers() {
    KillTimer(appState.viewWindow, kCountdownTimer);
    viewState.prompterRun.countdownLeft = 0;
    UINT pending = viewHandles.liveIdleTimer.exchange(0);
    if (pending) late::timeKillEvent(pending);
    viewHandles.idleTimer = 0;
    killAutoscrollTimer();
}
