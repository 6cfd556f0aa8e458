// The user's switches and the other fields the settings passes own. One Options and one
// SettingsFields live in the program (defined by the shell); the passes take them as parameters.
#pragma once

#include <cstdint>

#include "view/view_state.h"

// Each switch is the byte stored in the settings file, 1 on, 0 off. A stored value other than 0 and 1
// is kept as it is: autoOpenLastFile, clickScrolling, escapeMinimizes, smoothNewLine, instantHalfShift
// and hyphenation count as on only when they are 1, autoFullScreen, autoStart and singleInstance when
// not 0. A switch a file does not hold reads as 0, so singleInstance is on for a new settings file and
// off for one written before it existed.
struct Options {
    uint8_t autoOpenLastFile = 1;  // AO: reopen the most recent document at start-up
    uint8_t autoStart = 0;         // AST: start autoscroll after an open
    uint8_t autoFullScreen = 0;    // AFS: full screen 20 seconds after an open
    uint8_t clickScrolling = 0;    // CS: a left click in the view pages up or down
    uint8_t escapeMinimizes = 0;   // EM: kept and offered by the properties dialog only
    uint8_t smoothNewLine = 0;     // SS: kept and offered by the properties dialog only
    uint8_t instantHalfShift = 0;  // MS: kept and offered by the properties dialog only
    uint8_t singleInstance = 1;    // SI: a second start hands its document to the running program
    uint8_t hyphenation = 0;       // HY: lines end with hyphenated words where the patterns allow
};

constexpr uint32_t kProfileNameSize = 260;     // 259 characters and a terminator
constexpr uint32_t kSettingsVersionSize = 10;  // 9 characters and a terminator

struct SettingsFields {
    char profileName[kProfileNameSize] = {};          // an empty name is saved as the standard one
    char settingsVersion[kSettingsVersionSize] = {};  // written back as read; "1.1" when empty
    uint32_t profileCount = 1;
    uint32_t profileNumber = 1;  // decides which sections are used
    uint32_t recordCount = 0;    // DocumentRecord sections in the file
    uint32_t speedByMode[3] = {kSmoothSpeedMaximum, kOtherSpeedMaximum, kOtherSpeedMaximum};  // by ScrollMode
    uint8_t windowMaximized = 0;
    // Set by the first successful open and never cleared (the sibling import sets it only while it
    // writes its records): a save pass makes a record only for a document that was shown.
    uint8_t fileShown = 0;
};
