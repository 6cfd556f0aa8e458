/*
 * Decides which UTF-16 units take no room and where a line may start. Combining marks come from a
 * range table and invisible characters from fixed ranges; applyUnitRules zeroes both in a measured
 * page, while characterBoundary steps past marks alone.
 */
#include "view/unit_rules.h"

namespace {

struct UnitRange {
    char16_t first, last;
};
const UnitRange kCombiningMarks[] = {
#include "view/combining_marks.inc"
};

}  // namespace

bool isCombiningMark(char16_t unit) {
    if (unit < kCombiningMarks[0].first) return false;
    uint32_t low = 0, high = sizeof kCombiningMarks / sizeof kCombiningMarks[0];
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        // Finds the first range ending at or after unit, so the ranges must be ascending and
        // disjoint; the return then checks that range's start.
        if (kCombiningMarks[mid].last < unit)
            low = mid + 1;
        else
            high = mid;
    }
    return low < sizeof kCombiningMarks / sizeof kCombiningMarks[0] && kCombiningMarks[low].first <= unit;
}

bool isInvisible(char16_t unit) {
    return unit == kSoftHyphen || (unit >= 0x200B && unit <= 0x200F) || (unit >= 0x202A && unit <= 0x202E) ||
           (unit >= 0x2060 && unit <= 0x2064) || unit == kZeroWidthNoBreakSpace;
}

void applyUnitRules(uint32_t page, int32_t widths[256]) {
    for (uint32_t i = 0; i < 256; ++i) {
        auto unit = char16_t(page * 256 + i);
        if (isCombiningMark(unit) || isInvisible(unit)) widths[i] = 0;
    }
}

int32_t pairWidth(const CharWidths& widths, uint32_t codePoint) {
    uint32_t low = 0, high = widths.pairCount;
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        if (widths.pairs[mid].codePoint < codePoint)
            low = mid + 1;
        else
            high = mid;
    }
    return low < widths.pairCount && widths.pairs[low].codePoint == codePoint ? widths.pairs[low].width : 0;
}

uint32_t characterBoundary(const char16_t* text, uint32_t length, uint32_t at) {
    // Offset 0 stops at once, so text[at - 1] exists. In "e", U+0301, "a", at 1 moves to 2.
    while (at < length && at > 0 &&
           (isCombiningMark(text[at]) || (isLowSurrogate(text[at]) && isHighSurrogate(text[at - 1]))))
        ++at;
    return at;
}
