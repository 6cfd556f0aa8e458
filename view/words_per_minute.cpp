#include "view/words_per_minute.h"

namespace {

constexpr uint32_t kFixedOne = 1u << 16;  // a pixel in the owed pixels' fixed point
constexpr uint32_t kWordUnits = 256;      // a word in the blended density's fixed point
constexpr uint32_t kLeastWords = 64;      // a line without words counts a quarter word
constexpr uint32_t kCountUnits = 1024;    // a word in the count's fixed point
constexpr uint32_t kBuckets = kWordCountWindowMs / kWordCountBucketMs;
constexpr uint32_t kMinuteMs = 60000;

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Whether a character can make a run a word: ASCII letters and digits, and every character above
// Latin-1's signs that is no punctuation or symbol of the general blocks (dashes, quotes, the
// ellipsis, bullets). Letters of every script, CJK included, count.
bool isWordCharacter(char16_t c) {
    if (c < 0x80) return (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, box drawing
    if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
    return true;
}

}  // namespace

uint32_t clampWordsPerMinute(uint32_t target) {
    if (target == 0) return 0;
    if (target < kWordsPerMinuteLowest) return kWordsPerMinuteLowest;
    return target > kWordsPerMinuteHighest ? kWordsPerMinuteHighest : target;
}

uint32_t stepWordsPerMinute(uint32_t target, int direction) {
    target = clampWordsPerMinute(target ? target : kWordsPerMinuteLowest);
    if (direction > 0) return clampWordsPerMinute(target + kWordsPerMinuteStep);
    return target - kWordsPerMinuteStep < kWordsPerMinuteLowest ? kWordsPerMinuteLowest
                                                                : target - kWordsPerMinuteStep;
}

uint32_t countWords(const char16_t* text, uint32_t begin, uint32_t end) {
    uint32_t words = 0;
    bool inRun = false, counted = false;
    for (uint32_t i = begin; i < end; ++i) {
        char16_t c = text[i];
        if (isSpace(c)) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            inRun = true;
            counted = false;
        }
        if (!counted && isWordCharacter(c)) {
            counted = true;
            ++words;
        }
    }
    return words;
}

namespace {

// The words per line over one line's height about `depth` pixels into the current line (taken
// within -h/2 .. 3h/2, which the three lines cover), in 1/256 word: inside a line its words weigh
// from a half at its edges to all of them at its middle, and the neighbour's the rest.
uint64_t blendedWords(const ReadingLineWords& at, int64_t depth) {
    int64_t h = at.lineHeight;
    if (depth < -h / 2) depth = -h / 2;
    if (depth > h + h / 2 - 1) depth = h + h / 2 - 1;
    uint64_t before = at.previous, here = at.current, after = at.next;
    if (depth < 0) {
        depth += h;
        after = here;
        here = before;
    } else if (depth >= h) {
        depth -= h;
        before = here;
        here = after;
    }
    auto d = uint64_t(depth), line = uint64_t(h);
    uint64_t blended = 2 * d < line ? before * (line - 2 * d) + here * (line + 2 * d)
                                    : here * (3 * line - 2 * d) + after * (2 * d - line);
    uint64_t words = blended * kWordUnits / (2 * line);
    return words < kLeastWords ? kLeastWords : words;
}

}  // namespace

uint32_t heldRatePixels(HeldRate& rate, const ReadingLineWords& at, uint32_t target, uint32_t tickMs) {
    uint32_t h = at.lineHeight;
    target = clampWordsPerMinute(target);
    if (h == 0 || target == 0 || tickMs == 0) return 0;

    // The pace is set where the text would be if it had kept the target exactly: `owed` pixels
    // ahead of where it is. So the ideal position moves through every line at that line's own pace,
    // and the text follows it as closely as whole pixels and the one-pixel change allow.
    int64_t depth = int64_t(at.depth < h ? at.depth : h - 1) + rate.owed / kFixedOne;
    // A line of w words takes w / target minutes: h pixels in 60000 w / target ms.
    uint64_t perTick =
        uint64_t(h) * target * tickMs * kFixedOne * kWordUnits / (kMinuteMs * blendedWords(at, depth));
    if (perTick > uint64_t(h) * kFixedOne) perTick = uint64_t(h) * kFixedOne;
    rate.owed += int64_t(perTick);

    int64_t whole = rate.owed >= 0 ? rate.owed / kFixedOne : 0;
    int64_t lowest = rate.lastPixels > 0 ? int64_t(rate.lastPixels) - 1 : 0;
    int64_t highest = int64_t(rate.lastPixels) + 1;
    if (whole < lowest) whole = lowest;
    if (whole > highest) whole = highest;
    if (whole > int64_t(h)) whole = h;
    rate.owed -= whole * kFixedOne;
    rate.lastPixels = uint32_t(whole);
    return rate.lastPixels;
}

void countPassedWords(WordCount& count, uint32_t now, uint32_t words, uint32_t lineHeight, uint32_t pixels) {
    uint32_t second = now / kWordCountBucketMs;
    if (!count.started) {
        count = WordCount();
        count.started = true;
        count.firstSecond = count.lastSecond = second;
    }
    uint32_t gone = second - count.lastSecond;
    if (gone >= kBuckets) gone = kBuckets;
    for (uint32_t k = 1; k <= gone; ++k) count.bucket[(count.lastSecond + k) % kBuckets] = 0;
    count.lastSecond = second;
    if (lineHeight == 0 || pixels == 0) return;
    uint64_t share = uint64_t(words) * pixels * kCountUnits / lineHeight;
    uint64_t sum = count.bucket[second % kBuckets] + share;
    count.bucket[second % kBuckets] = sum > UINT32_MAX ? UINT32_MAX : uint32_t(sum);
}

uint32_t shownWordsPerMinute(const WordCount& count, uint32_t now) {
    if (!count.started) return 0;
    uint32_t second = now / kWordCountBucketMs;
    if (second - count.lastSecond >= kBuckets) return 0;
    // The window reaches back ten seconds, or to when counting began.
    uint32_t firstShown =
        second - count.firstSecond >= kBuckets - 1 ? second - (kBuckets - 1) : count.firstSecond;
    uint64_t words = 0;
    for (uint32_t s = firstShown; s - firstShown <= count.lastSecond - firstShown; ++s)
        words += count.bucket[s % kBuckets];
    uint64_t span = now - uint64_t(firstShown) * kWordCountBucketMs;
    if (span == 0) span = 1;
    return uint32_t(words * kMinuteMs / (kCountUnits * span));
}
