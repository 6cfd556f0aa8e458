// The program's prompter options (view/prompter.h): read and written by the settings passes, read by
// the painter, the tick and the keys. User-interface thread, except that the tick reads
// wordsPerMinute under busy.
#pragma once

#include "view/prompter.h"

extern PrompterOptions prompterOptions;

// What autoscroll keeps of the rate from tick to tick: the held rate's state and the words counted at
// the reading line. The tick steps both under busy; autoscroll's start resets them; the speed
// indicator reads the count under busy.
struct PrompterRun {
    HeldRate heldRate;
    WordCount wordCount;
    uint32_t countdownLeft = 0;  // seconds still counted down before autoscroll starts (0: none)
    // What a switch turned off had, so that turning it on again brings it back.
    uint32_t lastReadingLine = kReadingLineShown;
    uint32_t lastHeldRate = kHeldRateOffered;
    uint32_t lastCountdown = kCountdownOffered;
};
extern PrompterRun prompterRun;
