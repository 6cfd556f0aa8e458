// What the view makes of single UTF-16 units beyond their widths: surrogate pairs, combining marks,
// the characters that are break points or draw nothing, and the advances a page of the widths table
// gets once measured. Pure routines and constant data; nothing is allocated.
//
// The rules, as the line breaker, the justification and the painter apply them:
// - a combining mark has no advance and stays on the line of the character before it;
// - a surrogate pair is one character, measured as one (CharWidths::pairs) and never split;
// - U+200B is a break point of no width, and U+FEFF and the other invisible format characters take
//   no room and are not drawn;
// - a no-break space is no break point and no gap for the justification;
// - a soft hyphen (U+00AD) is a break point that takes no room and is not drawn, except at the end of
//   a line that is stretched (not a paragraph's or the text's last): there it stands for a hyphen,
//   with the advance of '-' in the justification and a '-' drawn in its place. The breaker breaks
//   after one only where the line still fits with that hyphen. Anything that wants a line to end with
//   a hyphen (a word hyphenated where it had none) puts a soft hyphen at the end of the line.
#pragma once

#include <cstdint>

#include "view/view_state.h"

constexpr char16_t kSoftHyphen = 0x00AD;
constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr char16_t kZeroWidthNoBreakSpace = 0xFEFF;
constexpr char16_t kHyphenMinus = '-';

inline bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
inline uint32_t codePointOf(char16_t high, char16_t low) {
    return 0x10000u + ((uint32_t(high) - 0xD800u) << 10) + (uint32_t(low) - 0xDC00u);
}

// A combining mark of the Basic Multilingual Plane: general category Mn or Me, or a combining class
// above zero (U+0300 to U+036F and the rest).
bool isCombiningMark(char16_t unit);

// A format character that draws nothing and takes no room: the soft hyphen (but at a hyphenated
// line's end), U+200B to U+200F, U+202A to U+202E, U+2060 to U+2064 and U+FEFF.
bool isInvisible(char16_t unit);

// The advances of page `page` (units page * 256 .. + 255) as the view uses them, from what the font
// measured: combining marks and invisible characters get 0. The shell calls it on every page it
// measures, a test on every page it makes.
void applyUnitRules(uint32_t page, int32_t widths[256]);

// The advance of the character made of a surrogate pair, from widths.pairs; 0 when it is not there.
int32_t pairWidth(const CharWidths& widths, uint32_t codePoint);

// The advance of the character starting at text[i] (i < length) and its length in units (2 for a
// surrogate pair, 1 otherwise).
inline int32_t characterWidth(const CharWidths& widths, const char16_t* text, uint32_t length, uint32_t i,
                              uint32_t& units) {
    char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < length && isLowSurrogate(text[i + 1])) {
        units = 2;
        return pairWidth(widths, codePointOf(unit, text[i + 1]));
    }
    units = 1;
    return unitWidth(widths, unit);
}

// The first position at or after `at` where a line may start: past combining marks and past the low
// half of a surrogate pair, which belong to the character before them.
uint32_t characterBoundary(const char16_t* text, uint32_t length, uint32_t at);
