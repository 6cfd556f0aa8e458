#include "view/justify.h"

#include "view/unit_rules.h"

namespace {
constexpr char16_t kSpace = 32;
}

bool lineShowsHyphen(const char16_t* line, uint32_t lineLength, bool keepNaturalWidths) {
    return !keepNaturalWidths && lineLength > 0 && line[lineLength - 1] == kSoftHyphen;
}

void justifyLine(const char16_t* line, uint32_t& lineLength, bool keepNaturalWidths, const CharWidths& widths,
                 int32_t textWidth, int32_t* advances) {
    if (lineLength == 0) return;

    // Trailing spaces go, but a line's second unit stays even when it is a space: a line of spaces
    // keeps two of them, a single space becomes an empty line.
    while (lineLength > 0 && lineLength != 2 && line[lineLength - 1] == kSpace) --lineLength;

    uint32_t n = lineLength;
    int64_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        char16_t unit = line[i];
        int32_t w = widths.page[unit >> 8][unit & 255];
        if (isHighSurrogate(unit) && i + 1 < n && isLowSurrogate(line[i + 1])) {
            w = pairWidth(widths, codePointOf(unit, line[i + 1]));
            advances[++i] = 0;
            sum += advances[i - 1] = w;
            continue;
        }
        sum += advances[i] = w;
    }
    if (lineShowsHyphen(line, n, keepNaturalWidths)) {
        sum -= advances[n - 1];
        sum += advances[n - 1] = unitWidth(widths, kHyphenMinus);
    }
    if (keepNaturalWidths) return;

    uint32_t k = 0;
    while (k < n && line[k] == kSpace) ++k;
    int64_t extra = int64_t(textWidth) - sum;
    if (extra <= 0) return;

    // Indentation never grows; each run of spaces after it is one gap, widened on its first space.
    uint32_t gaps = 0;
    for (uint32_t i = k; i < n; ++i)
        if (line[i] == kSpace && line[i - 1] != kSpace) ++gaps;
    if (gaps == 0) return;  // a single word is not stretched

    // One pixel per gap per pass from the left, until none is left: every gap gets extra / gaps and
    // the first extra % gaps gaps one more.
    int64_t each = extra / gaps;
    uint32_t oneMore = uint32_t(extra % gaps);
    uint32_t gap = 0;
    for (uint32_t i = k; i < n; ++i) {
        if (line[i] == kSpace && line[i - 1] != kSpace) {
            advances[i] += int32_t(each + (gap < oneMore ? 1 : 0));
            ++gap;
        }
    }
}
