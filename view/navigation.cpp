/*
 * Keeps the back and forward history of jumps, reads what the user types into a go-to field, and
 * estimates reading time and pace. The history is one array split by cursor: entries below it are
 * places to go back to, those from cursor up to count are places to go forward to. The other
 * routines keep no state; sums that could outgrow 32 bits are done in 64, and the time and pace
 * results are capped at UINT32_MAX.
 */
#include "view/navigation.h"

#include "view/text_search.h"

// A new jump discards the forward entries by cutting count to cursor. When the array is full the
// oldest entry is shifted out, so the latest kHistorySize places remain.
void pushJump(PositionHistory& h, uint32_t from) {
    h.count = h.cursor;
    if (h.count == kHistorySize) {
        for (uint32_t i = 1; i < kHistorySize; i++) h.entries[i - 1] = h.entries[i];
        h.count--;
    }
    h.entries[h.count++] = from;
    h.cursor = h.count;
}

// The slot read is refilled with the current place, so goForward can return there. After a jump
// from 10 to 50, going back yields 10 and leaves 50 in the slot; going forward swaps them again.
// With nothing to go back to, target is not written.
bool goBack(PositionHistory& h, uint32_t current, uint32_t* target) {
    if (h.cursor == 0) return false;
    h.cursor--;
    *target = h.entries[h.cursor];
    h.entries[h.cursor] = current;
    return true;
}

bool goForward(PositionHistory& h, uint32_t current, uint32_t* target) {
    if (h.cursor >= h.count) return false;
    *target = h.entries[h.cursor];
    h.entries[h.cursor] = current;
    h.cursor++;
    return true;
}

void clearHistory(PositionHistory& h) { h.count = h.cursor = 0; }

namespace {
constexpr uint32_t kMillion = 1000000;
constexpr uint32_t kDecimals = 4;  // a percentage's digits after the point: millionths of the text

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

GoToRequest parseGoTo(const char16_t* text, uint32_t length, bool asLine) {
    GoToRequest invalid;
    uint32_t at = 0, end = length;
    while (at < end && isBlank(text[at])) at++;
    while (end > at && isBlank(text[end - 1])) end--;
    // The percent sign is optional for a percentage. For a line number it is left in place and
    // fails the end check below.
    if (!asLine && end > at && text[end - 1] == u'%') {
        end--;
        while (end > at && isBlank(text[end - 1])) end--;
    }
    uint64_t whole = 0;
    uint32_t digits = 0;
    for (; at < end && isDigit(text[at]); at++, digits++) {
        whole = whole * 10 + uint32_t(text[at] - u'0');
        // Tested after each digit, so a long row of digits is refused before the 64-bit value can
        // wrap.
        if (whole > UINT32_MAX) return invalid;
    }
    // At least one digit must come before the point: an empty field and ".5" are both invalid.
    if (digits == 0) return invalid;
    GoToRequest r;
    if (asLine) {
        if (at != end || whole == 0) return invalid;
        r.kind = GoToKind::Line;
        r.line = uint32_t(whole);
        return r;
    }
    uint32_t fraction = 0, places = 0;
    if (at < end && (text[at] == u'.' || text[at] == u',')) {
        at++;
        for (; at < end && isDigit(text[at]); at++) {
            // A fifth decimal is refused, not rounded away.
            if (places == kDecimals) return invalid;
            fraction = fraction * 10 + uint32_t(text[at] - u'0');
            places++;
        }
    }
    if (at != end) return invalid;
    // Pads the fraction to four digits: "12,5" gives 5, then 5000, and 12 * 10000 + 5000 = 125000
    // millionths.
    for (; places < kDecimals; places++) fraction *= 10;
    uint64_t millionths = whole * 10000 + fraction;
    if (millionths > kMillion) return invalid;
    r.kind = GoToKind::Percent;
    r.millionths = uint32_t(millionths);
    return r;
}

uint32_t offsetForMillionths(uint32_t textLength, uint32_t millionths) {
    if (millionths > kMillion) millionths = kMillion;
    // Rounds down; the full million gives textLength itself, one past the last unit.
    return uint32_t(uint64_t(textLength) * millionths / kMillion);
}

uint32_t secondsForPixels(uint64_t pixels, uint32_t tickPeriod, uint32_t dpi) {
    if (tickPeriod == 0 || dpi == 0) return 0;
    // pixels / (dpi / kBaseDpi) ticks of tickPeriod ms each.
    uint64_t ms = pixels * kBaseDpi * tickPeriod / dpi;
    // Rounds to the nearest second: 1499 ms gives 1, 1500 ms gives 2.
    uint64_t seconds = (ms + 500) / 1000;
    return seconds > UINT32_MAX ? UINT32_MAX : uint32_t(seconds);
}

uint32_t wordsPerMinute(uint32_t words, uint32_t lines, uint32_t lineHeight, uint32_t tickPeriod,
                        uint32_t dpi) {
    // These three are factors of the divisor below. A dpi of 0 needs no test, as it only makes the
    // result 0.
    if (lines == 0 || lineHeight == 0 || tickPeriod == 0) return 0;
    // Lines per minute: 60000 ms / (ticks per line x tickPeriod), a tick moving dpi / kBaseDpi pixels.
    uint64_t numerator = uint64_t(words) * 60000u * dpi;
    uint64_t denominator = uint64_t(lines) * lineHeight * kBaseDpi * tickPeriod;
    uint64_t wpm = (numerator + denominator / 2) / denominator;
    return wpm > UINT32_MAX ? UINT32_MAX : uint32_t(wpm);
}

uint32_t countWords(const char16_t* text, uint32_t length) {
    uint32_t words = 0;
    bool inWord = false;
    for (uint32_t i = 0; i < length; i++) {
        // A soft hyphen inside a word continues it, so a word with hyphenation marks counts once.
        bool word = isWordCharacter(text[i]) || (inWord && text[i] == 0xAD);
        if (word && !inWord) words++;
        inWord = word;
    }
    return words;
}

namespace {
char16_t* put(char16_t* out, const char* ascii) {
    while (*ascii) *out++ = char16_t(*ascii++);
    return out;
}
// Digits are gathered from the last to the first and then written in reverse. The do loop makes 0
// come out as one digit; width may be at most 10, the size of the buffer.
char16_t* putNumber(char16_t* out, uint32_t n, uint32_t width) {
    char16_t digits[10];
    uint32_t count = 0;
    do {
        digits[count++] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count < width) digits[count++] = u'0';
    while (count) *out++ = digits[--count];
    return out;
}
}  // namespace

// Writes a terminated string without checking room, so the caller's buffer must hold the longest
// form, hours with minutes.
void formatDuration(uint32_t seconds, char16_t* out) {
    // The units in Russian, as the program's other texts: "s", "min" and "ch" in Cyrillic.
    static const char16_t kSeconds[] = {0x0441, 0}, kMinutes[] = {0x043C, 0x0438, 0x043D, 0},
                          kHours[] = {0x0447, 0};
    auto putUnits = [](char16_t* to, const char16_t* unit) {
        *to++ = u' ';
        while (*unit) *to++ = *unit++;
        return to;
    };
    if (seconds < 60) {
        out = putUnits(putNumber(out, seconds, 1), kSeconds);
    } else {
        // Rounded to whole minutes before the hours are split off, so 3599 seconds become 60
        // minutes and show as 1 hour 00 minutes, never as 60 minutes.
        uint32_t minutes = (seconds + 30) / 60;
        if (minutes < 60) {
            out = putUnits(putNumber(out, minutes, 1), kMinutes);
        } else {
            out = putUnits(putNumber(out, minutes / 60, 1), kHours);
            out = put(out, " ");
            out = putUnits(putNumber(out, minutes % 60, 2), kMinutes);
        }
    }
    *out = 0;
}
