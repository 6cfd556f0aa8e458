// The prompter's settings: the mirror, the reading line, the held rate of words per minute, the
// remote keys and the countdown before autoscroll starts, with the arithmetic that places the reading
// line and tints the text under it. The program's PrompterOptions and PrompterRun are the view's
// (viewState.prompter, viewState.prompterRun): the settings passes read and write the options, the
// painter and the tick read them.
#pragma once

#include <cstdint>

#include "view/words_per_minute.h"

constexpr uint32_t kReadingLineShown = 333;        // thousandths of the view's height, when first shown
constexpr uint32_t kReadingLineStep = 10;          // one press of Ctrl+Shift+Up or Down
constexpr uint32_t kReadingLineColour = 0x00C0FF;  // the band's colour as the system keeps it (BGR)
constexpr uint32_t kReadingLineTint = 64;   // of 256: how much of the band's colour the background takes
constexpr uint32_t kCountdownLongest = 10;  // seconds
constexpr uint32_t kCountdownOffered = 3;   // the menu's countdown when none was set
constexpr uint32_t kHeldRateOffered = 150;  // the rate held when none was set

struct PrompterOptions {
    uint8_t mirrorHorizontal = 0;  // MH: the picture mirrored left to right
    uint8_t mirrorVertical = 0;    // MV: the picture upside down
    uint8_t remoteKeys = 0;        // RK: Page Up and Down step the speed, B and full stop start and stop
    uint32_t readingLine = 0;      // RL: 0 off, else the band's middle in thousandths of the view's height
    uint32_t readingLineColour = kReadingLineColour;  // RLC
    uint32_t wordsPerMinute = 0;                      // WPM: 0 off, else the rate held, 60 .. 400
    uint32_t countdown = 0;  // CD: seconds counted down before autoscroll starts, 0 .. 10
};

// What autoscroll keeps of the prompter from tick to tick: the held rate's state and the words counted
// at the reading line, which the tick steps under busy (autoscroll's start resets them, the speed
// indicator reads the count under busy), and the countdown, on the user-interface thread.
struct PrompterRun {
    HeldRate heldRate;
    WordCount wordCount;
    uint32_t countdownLeft = 0;  // seconds still counted down before autoscroll starts (0: none)
    // What a switch turned off had, so that turning it on again brings it back.
    uint32_t lastReadingLine = kReadingLineShown;
    uint32_t lastHeldRate = kHeldRateOffered;
    uint32_t lastCountdown = kCountdownOffered;
};

// Stored values brought into their ranges: a reading line within 1 .. 999 (0 stays off), a rate
// within 60 .. 400 (0 stays off), a countdown of at most ten seconds.
uint32_t usableReadingLine(uint32_t stored);
uint32_t usableCountdown(uint32_t stored);

// The reading line one step up (direction < 0) or down, staying within the view.
uint32_t stepReadingLine(uint32_t readingLine, int direction);

// The reading line placed at pixel row y of a view `height` rows high (a drag), within 1 .. 999.
uint32_t readingLineAt(int32_t y, int32_t height);

// The rows of the band for a view `height` rows high with lines of lineHeight: one line high,
// centred on the reading line, within the view. With the reading line off, where the words per
// minute are counted: a third of the way down, and an empty band.
struct ReadingBand {
    int32_t top = 0, bottom = 0;  // rows top .. bottom - 1 are tinted (top == bottom: no band)
    int32_t middle = 0;           // the row the rate is counted at
};
ReadingBand readingBand(uint32_t readingLine, int32_t height, uint32_t lineHeight);

// The background under the band: the view's background with a quarter of the band's colour.
uint32_t tintedBackground(uint32_t background, uint32_t bandColour);

// What a key does with the remote keys on (`remote`): the presenter's keys in place of their
// usual meaning. The media play/pause key starts and stops autoscroll whatever the option says.
enum class RemoteAction : uint8_t { None, Faster, Slower, StartStop, StartFromTop };
RemoteAction remoteKeyAction(uint32_t virtualKey, bool remote);
