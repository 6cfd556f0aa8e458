#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "view/words_per_minute.h"

namespace {

TEST(WordsPerMinute, TargetRangeAndSteps) {
    struct Case {
        uint32_t stored, clamped, up, down;
    };
    const Case cases[] = {
        {0, 0, 65, 60},  // off: a step starts from the lowest rate
        {1, 60, 65, 60},      {60, 60, 65, 60},     {150, 150, 155, 145},
        {398, 398, 400, 393}, {400, 400, 400, 395}, {4000, 400, 400, 395},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampWordsPerMinute(c.stored), c.clamped) << c.stored;
        EXPECT_EQ(stepWordsPerMinute(c.stored, +1), c.up) << c.stored;
        EXPECT_EQ(stepWordsPerMinute(c.stored, -1), c.down) << c.stored;
    }
}

TEST(WordsPerMinute, CountsWordsNotPunctuation) {
    struct Case {
        const char16_t* text;
        uint32_t words;
    };
    const Case cases[] = {
        {u"", 0},
        {u"   \r\n", 0},
        {u"one two  three", 3},
        {u"\u0421\u043b\u043e\u0432\u043e \u2014 \u0434\u0435\u043b\u043e.", 2},  // a lone dash is no word
        {u"fa\u00e7ade\u00a0caf\u00e9", 2},                                       // a no-break space parts
        {u"\"Yes,\" he said... 1812!", 4},
        {u"\u4e2d\u6587 \u3002 \u0395\u03bb\u03bb\u03ac\u03b4\u03b1", 2},
        {u"a\tb\u2003c\u3000d", 4},
    };
    for (const Case& c : cases) {
        uint32_t n = 0;
        while (c.text[n]) ++n;
        EXPECT_EQ(countWords(c.text, 0, n), c.words) << "case with " << c.words << " words";
    }
}

// A text whose lines alternate between few and many words, scrolled for a simulated minute with the
// rate held: the words passing the reading line stay at the target, and no tick moves more than a
// pixel more or less than the one before.
struct HeldRun {
    double wordsPerMinute;
    uint32_t largestChange;
};

HeldRun simulate(const std::vector<uint32_t>& lineWords, uint32_t lineHeight, uint32_t target,
                 uint32_t tickMs, uint32_t seconds) {
    HeldRate rate;
    uint64_t y = 0;  // the reading line's depth into the text, in pixels
    uint32_t last = 0, largest = 0;
    double words = 0;
    auto wordsOf = [&](uint64_t line) { return lineWords[line % lineWords.size()]; };
    uint32_t ticks = seconds * 1000 / tickMs;
    for (uint32_t t = 0; t < ticks; ++t) {
        uint64_t line = y / lineHeight;
        ReadingLineWords at;
        at.previous = line ? wordsOf(line - 1) : wordsOf(line);
        at.current = wordsOf(line);
        at.next = wordsOf(line + 1);
        at.depth = uint32_t(y % lineHeight);
        at.lineHeight = lineHeight;
        uint32_t pixels = heldRatePixels(rate, at, target, tickMs);
        uint32_t change = pixels > last ? pixels - last : last - pixels;
        if (change > largest) largest = change;
        last = pixels;
        // The words that passed: the share of each line the move went over.
        for (uint32_t p = 0; p < pixels; ++p, ++y) words += double(wordsOf(y / lineHeight)) / lineHeight;
    }
    return {words * 60.0 / seconds, largest};
}

TEST(WordsPerMinute, HoldsTheTargetOverUnevenLines) {
    struct Case {
        std::vector<uint32_t> lines;
        uint32_t lineHeight, target, tickMs;
    };
    const Case cases[] = {
        {{3, 15}, 20, 150, 10},
        {{3, 15}, 20, 60, 10},
        {{3, 15}, 20, 400, 10},
        {{3, 15}, 48, 250, 10},
        {{15, 3, 3, 15, 0}, 16, 120, 10},
        {{1, 12, 7, 0, 0, 9, 14, 2}, 30, 300, 10},
        {{3, 15}, 8, 400, 10},
    };
    for (const Case& c : cases) {
        HeldRun run = simulate(c.lines, c.lineHeight, c.target, c.tickMs, 60);
        EXPECT_NEAR(run.wordsPerMinute, c.target, c.target * 0.05)
            << "target " << c.target << " line height " << c.lineHeight;
        EXPECT_LE(run.largestChange, 1u) << "target " << c.target << " line height " << c.lineHeight;
    }
}

TEST(WordsPerMinute, DenserLinesPassSlower) {
    // Standing in a line of 15 words between lines of 15, the rate is a fifth of that in a line of 3.
    auto steady = [](uint32_t words) {
        HeldRate rate;
        ReadingLineWords at;
        at.previous = at.current = at.next = words;
        at.lineHeight = 20;
        uint32_t moved = 0;
        for (int t = 0; t < 6000; ++t) moved += heldRatePixels(rate, at, 200, 10);
        return moved;
    };
    uint32_t sparse = steady(3), dense = steady(15);
    EXPECT_NEAR(double(sparse) / dense, 5.0, 0.05);
    // A minute at 200 words per minute over lines of 3 words: 200 / 3 lines of 20 pixels.
    EXPECT_NEAR(sparse, 200.0 / 3 * 20, 2);
}

TEST(WordsPerMinute, NothingHeldWithoutATargetOrALine) {
    HeldRate rate;
    ReadingLineWords at;
    at.current = 5;
    at.lineHeight = 20;
    EXPECT_EQ(heldRatePixels(rate, at, 0, 10), 0u);
    at.lineHeight = 0;
    EXPECT_EQ(heldRatePixels(rate, at, 150, 10), 0u);
    // A line without words never moves more than a line in a tick, however fast it may go.
    at = ReadingLineWords();
    at.lineHeight = 2;
    uint32_t largest = 0;
    for (int t = 0; t < 100; ++t) {
        uint32_t p = heldRatePixels(rate, at, 400, 1000);
        if (p > largest) largest = p;
    }
    EXPECT_LE(largest, 2u);
}

TEST(WordsPerMinute, ShownRateOverTheLastTenSeconds) {
    WordCount count;
    EXPECT_EQ(shownWordsPerMinute(count, 5000), 0u);
    // Lines of 6 words, 20 pixels, one pixel every 10 ms: 5 lines a second, 30 words a second.
    uint32_t now = 100000;
    for (int t = 0; t < 3000; ++t, now += 10) countPassedWords(count, now, 6, 20, 1);
    EXPECT_NEAR(shownWordsPerMinute(count, now), 1800, 1800 * 0.02);
    // Half as fast for ten seconds more: the window holds only the slower seconds.
    for (int t = 0; t < 1000; ++t, now += 20) countPassedWords(count, now, 6, 20, 1);
    EXPECT_NEAR(shownWordsPerMinute(count, now), 900, 900 * 0.02);
    // Early in a count the figure is over the time counted so far, not over ten seconds.
    WordCount early;
    now = 7000;
    for (int t = 0; t < 200; ++t, now += 10) countPassedWords(early, now, 6, 20, 1);
    EXPECT_NEAR(shownWordsPerMinute(early, now), 1800, 1800 * 0.05);
    // Stopped for longer than the window: nothing passed in it.
    EXPECT_EQ(shownWordsPerMinute(count, now + 60000), 0u);
}

}  // namespace
