#include "view/prompter_commands_win.h"

#include "base/app_state_win.h"
#include "view/autoscroll_win.h"
#include "view/prompter_win.h"
#include "view/scrolling_win.h"
#include "view/view_records_win.h"

namespace {

// The height a reading line switched off had, so that showing it again brings it back there.
uint32_t lastReadingLine = kReadingLineShown;
uint32_t lastHeldRate = kHeldRateOffered;
uint32_t lastCountdown = kCountdownOffered;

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
        lastReadingLine = prompterOptions.readingLine;
        prompterOptions.readingLine = 0;
    } else {
        prompterOptions.readingLine = lastReadingLine;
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
        lastHeldRate = prompterOptions.wordsPerMinute;
        prompterOptions.wordsPerMinute = 0;
    } else {
        prompterOptions.wordsPerMinute = lastHeldRate;
    }
    restartAutoscrollTimer();
}

void toggleRemoteKeys() { prompterOptions.remoteKeys = prompterOptions.remoteKeys == 1 ? 0 : 1; }

void toggleCountdown() {
    if (prompterOptions.countdown) {
        lastCountdown = prompterOptions.countdown;
        prompterOptions.countdown = 0;
    } else {
        prompterOptions.countdown = lastCountdown;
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
