#include "view/prompter_commands_win.h"

#include "base/app_state_win.h"
#include "view/autoscroll_win.h"
#include "view/prompter_win.h"
#include "view/scrolling_win.h"
#include "view/view_records_win.h"

namespace {

void redrawView() { InvalidateRect(appState.viewWindow, nullptr, FALSE); }

int32_t viewHeight() {
    RECT client = {};
    GetClientRect(appState.viewWindow, &client);
    return client.bottom;
}

}  // namespace

void toggleMirror(bool upsideDown) {
    uint8_t& flag = upsideDown ? prompterOptions.mirrorVertical : prompterOptions.mirrorHorizontal;
    flag = flag == 1 ? 0 : 1;
    redrawView();
}

void toggleReadingLine() {
    if (prompterOptions.readingLine) {
        prompterRun.lastReadingLine = prompterOptions.readingLine;
        prompterOptions.readingLine = 0;
    } else {
        prompterOptions.readingLine = prompterRun.lastReadingLine;
    }
    redrawView();
}

void stepReadingLineBy(int direction) {
    prompterOptions.readingLine = stepReadingLine(prompterOptions.readingLine, direction);
    redrawView();
}

int32_t pictureRow(int32_t y) { return prompterOptions.mirrorVertical == 1 ? viewHeight() - 1 - y : y; }

void placeReadingLine(int32_t y) {
    uint32_t placed = readingLineAt(y, viewHeight());
    if (placed == prompterOptions.readingLine) return;
    prompterOptions.readingLine = placed;
    redrawView();
}

bool onReadingLine(int32_t y) {
    if (!prompterOptions.readingLine) return false;
    ReadingBand band = readingBand(prompterOptions.readingLine, viewHeight(), viewState.lineHeight);
    return y >= band.top && y < band.bottom;
}

void setReadingLineColour(uint32_t colour) {
    prompterOptions.readingLineColour = colour & 0xFFFFFF;
    redrawView();
}

void toggleHeldRate() {
    if (prompterOptions.wordsPerMinute) {
        prompterRun.lastHeldRate = prompterOptions.wordsPerMinute;
        prompterOptions.wordsPerMinute = 0;
    } else {
        prompterOptions.wordsPerMinute = prompterRun.lastHeldRate;
    }
    restartAutoscrollTimer();
}

void toggleRemoteKeys() { prompterOptions.remoteKeys = prompterOptions.remoteKeys == 1 ? 0 : 1; }

void toggleCountdown() {
    if (prompterOptions.countdown) {
        prompterRun.lastCountdown = prompterOptions.countdown;
        prompterOptions.countdown = 0;
    } else {
        prompterOptions.countdown = prompterRun.lastCountdown;
    }
}

bool prompterKeyPress(WPARAM key) {
    switch (remoteKeyAction(uint32_t(key), prompterOptions.remoteKeys == 1)) {
    case RemoteAction::None: return false;
    case RemoteAction::Faster: speedStepCommand(+1); return true;
    case RemoteAction::Slower: speedStepCommand(-1); return true;
    case RemoteAction::StartStop: autoscrollCommand(); return true;
    case RemoteAction::StartFromTop:
        scrollHome();
        if (!viewState.autoscrollOn) autoscrollCommand();
        return true;
    }
    return false;
}
