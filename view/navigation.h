// The arithmetic of moving about a document: the back-and-forward history of the positions jumps
// left, the go-to request (a percentage or a line number) read from what the user typed, the time
// the rest of a chapter and of the text takes at the present speed, and words per minute. Positions
// are offsets into the display text, in UTF-16 units. Pure routines on records the caller owns.
#pragma once

#include <cstdint>

#include "view/view_state.h"

// The positions jumps left behind, for one document (an open clears it). entries[0 .. cursor) lead
// back, the newest last; entries[cursor .. count) lead forward, the nearest first.
constexpr uint32_t kHistorySize = 50;
struct PositionHistory {
    uint32_t entries[kHistorySize] = {};
    uint32_t count = 0, cursor = 0;
};

// A jump from `from`: the forward positions are dropped and `from` becomes the newest way back; the
// oldest goes when all 50 are taken.
void pushJump(PositionHistory& history, uint32_t from);

// Back (or forward) from `current`: the position to go to, which `current` takes the place of, so that
// the opposite move returns. False when there is nowhere to go.
bool goBack(PositionHistory& history, uint32_t current, uint32_t* target);
bool goForward(PositionHistory& history, uint32_t current, uint32_t* target);

void clearHistory(PositionHistory& history);

// What the go-to dialog asks for. A percentage is kept in millionths of the text (0 .. 1000000).
enum class GoToKind : uint8_t { Invalid, Percent, Line };
struct GoToRequest {
    GoToKind kind = GoToKind::Invalid;
    uint32_t millionths = 0;  // Percent
    uint32_t line = 0;        // Line: 1 is the first
};

// Reads a percentage, "0" to "100" with up to four decimals after a point or a comma and an optional
// "%" (asLine false), or a line number, "1" and up (asLine true); blanks around are allowed. Anything
// else, or a number out of range, is Invalid.
GoToRequest parseGoTo(const char16_t* text, uint32_t length, bool asLine);

// The display-text offset a percentage stands for.
uint32_t offsetForMillionths(uint32_t textLength, uint32_t millionths);

// The seconds it takes autoscroll to move the text by `pixels` at one tick every tickPeriod ms, each
// tick moving dpi / kBaseDpi pixels (tickPixels). 0 for no period.
uint32_t secondsForPixels(uint64_t pixels, uint32_t tickPeriod, uint32_t dpi);

// Words per minute at that speed, from the words and lines on screen.
uint32_t wordsPerMinute(uint32_t words, uint32_t lines, uint32_t lineHeight, uint32_t tickPeriod,
                        uint32_t dpi);

// The words of a stretch of text: runs of word characters.
uint32_t countWords(const char16_t* text, uint32_t length);

// Seconds as the time-left text shows them, zero-terminated in out (at least 16 units): "42 s" below
// a minute, "7 min", "1 h 05 min".
void formatDuration(uint32_t seconds, char16_t* out);
