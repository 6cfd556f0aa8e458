// Holding a steady number of words per minute, and counting the words that pass the reading line.
// The text moves a whole number of pixels each tick; how many is set from the words of the lines at
// the reading line, so that a line of fifteen words takes five times as long to pass as a line of
// three, and the words passing per minute stay at the target however dense the lines are. Pure
// routines on small records the caller owns; the tick calls them while it holds busy.
#pragma once

#include <cstdint>

constexpr uint32_t kWordsPerMinuteLowest = 60;
constexpr uint32_t kWordsPerMinuteHighest = 400;
constexpr uint32_t kWordsPerMinuteStep = 5;     // one press of a speed key while a rate is held
constexpr uint32_t kHeldRateTickMs = 10;        // the timer's period while a rate is held
constexpr uint32_t kWordCountWindowMs = 10000;  // the shown rate counts over the last ten seconds
constexpr uint32_t kWordCountBucketMs = 1000;

// A stored target brought into 60 .. 400; 0 (the rate is not held) stays 0.
uint32_t clampWordsPerMinute(uint32_t target);

// The target one speed step up (direction > 0) or down, within 60 .. 400.
uint32_t stepWordsPerMinute(uint32_t target, int direction);

// The words of text[begin, end): runs of characters parted by white space (spaces, tabs, line and
// paragraph ends, the no-break and the other Unicode spaces) that hold at least one letter or digit,
// so that a dash or a lone punctuation mark is no word.
uint32_t countWords(const char16_t* text, uint32_t begin, uint32_t end);

// The lines about the reading line: the words of the line it crosses and of the lines before and
// after it, and how far down that line it is (0 .. lineHeight - 1).
struct ReadingLineWords {
    uint32_t previous = 0, current = 0, next = 0;
    uint32_t depth = 0;
    uint32_t lineHeight = 0;
};

// The state of a held rate from tick to tick.
struct HeldRate {
    int64_t owed = 0;         // pixels owed to the target and not yet moved, in 1/65536 pixel
    uint32_t lastPixels = 0;  // what the last tick moved
};

// The pixels this tick moves (tickMs after the last one) to hold `target` words per minute. The
// density of words is taken as the current line's, blended with its neighbour's over the half line
// nearest to it: that is the words per line averaged over one line's height about the reading line,
// which changes smoothly and sums to the same words as the lines themselves, so the rate over any
// stretch of whole lines is the target. What a tick cannot move is carried to the next; no tick moves
// more than one pixel more or less than the one before, nor more than a line. A line without words
// passes at the rate of a quarter word.
uint32_t heldRatePixels(HeldRate& rate, const ReadingLineWords& at, uint32_t target, uint32_t tickMs);

// The words that passed the reading line in the last ten seconds, in one-second buckets.
struct WordCount {
    uint32_t bucket[kWordCountWindowMs / kWordCountBucketMs] = {};  // words in 1/1024
    uint32_t lastSecond = 0;   // the second (now / 1000) the newest bucket counts
    uint32_t firstSecond = 0;  // when counting began, for a window not yet full
    bool started = false;
};

// Counts a tick's move of `pixels` at system time `now` (ms): that share of the line at the reading
// line, of `words` words and lineHeight pixels, has passed it.
void countPassedWords(WordCount& count, uint32_t now, uint32_t words, uint32_t lineHeight, uint32_t pixels);

// Words per minute over the last ten seconds at `now` (over the seconds counted so far while fewer
// than ten have passed); 0 before anything was counted.
uint32_t shownWordsPerMinute(const WordCount& count, uint32_t now);
