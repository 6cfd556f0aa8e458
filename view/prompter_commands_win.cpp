/*
 * Carries out the prompter's commands by changing viewState.prompter and then making the change
 * take effect: the mirror and the reading line invalidate the view, the held rate restarts the
 * autoscroll timer, and the remote keys and countdown just store their value. Key presses go
 * through remoteKeyAction and end in the scrolling and autoscroll commands.
 */
#include "view/prompter_commands_win.h"

#include "base/app_state_win.h"
#include "view/autoscroll_win.h"
#include "view/scrolling_win.h"
#include "view/view_records_win.h"

namespace {

void redrawView() { InvalidateRect(appState.viewWindow, nullptr, FALSE); }

// A switch whose value 0 is off: off keeps the value in `last`, on brings it back.
void toggleKeepingLast(uint32_t& value, uint32_t& last) {
    // `last` must not be 0, or switching on would leave the value off.
    if (value) {
        last = value;
        value = 0;
    } else {
        value = last;
    }
}

int32_t viewHeight() {
    RECT client = {};
    // If the call fails, the zeroed rectangle gives height 0, which readingLineAt and readingBand
    // both handle.
    GetClientRect(appState.viewWindow, &client);
    return client.bottom;
}

}  // namespace

void toggleMirror(bool upsideDown) {
    uint8_t& flag = upsideDown ? viewState.prompter.mirrorVertical : viewState.prompter.mirrorHorizontal;
    flag = flag == 1 ? 0 : 1;
    redrawView();
}

void toggleReadingLine() {
    toggleKeepingLast(viewState.prompter.readingLine, viewState.prompterRun.lastReadingLine);
    redrawView();
}

void stepReadingLineBy(int direction) {
    // This also switches on a line that was off, as a step never yields 0.
    viewState.prompter.readingLine = stepReadingLine(viewState.prompter.readingLine, direction);
    redrawView();
}

// The mapping is its own inverse: in a view 600 rows high, row 0 becomes 599 and 599 becomes 0.
int32_t pictureRow(int32_t y) { return viewState.prompter.mirrorVertical == 1 ? viewHeight() - 1 - y : y; }

void placeReadingLine(int32_t y) {
    uint32_t placed = readingLineAt(y, viewHeight());
    // A drag that stays within the same thousandth causes no redraw.
    if (placed == viewState.prompter.readingLine) return;
    viewState.prompter.readingLine = placed;
    redrawView();
}

bool onReadingLine(int32_t y) {
    if (!viewState.prompter.readingLine) return false;
    ReadingBand band = readingBand(viewState.prompter.readingLine, viewHeight(), viewState.lineHeight);
    return y >= band.top && y < band.bottom;
}

void setReadingLineColour(uint32_t colour) {
    viewState.prompter.readingLineColour = colour & 0xFFFFFF;
    redrawView();
}

void toggleHeldRate() {
    toggleKeepingLast(viewState.prompter.wordsPerMinute, viewState.prompterRun.lastHeldRate);
    restartAutoscrollTimer();
}

void toggleRemoteKeys() { viewState.prompter.remoteKeys = viewState.prompter.remoteKeys == 1 ? 0 : 1; }

void toggleCountdown() {
    toggleKeepingLast(viewState.prompter.countdown, viewState.prompterRun.lastCountdown);
}

bool prompterKeyPress(WPARAM key) {
    switch (remoteKeyAction(uint32_t(key), viewState.prompter.remoteKeys == 1)) {
    case RemoteAction::None: return false;
    case RemoteAction::Faster: speedStepCommand(+1); return true;
    case RemoteAction::Slower: speedStepCommand(-1); return true;
    case RemoteAction::StartStop: autoscrollCommand(); return true;
    case RemoteAction::StartFromTop:
        scrollHome();
        // The same command also stops autoscroll, so it is left out while autoscroll is running.
        if (!viewState.autoscrollOn) autoscrollCommand();
        return true;
    }
    return false;
}
