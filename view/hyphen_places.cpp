#include "view/hyphen_places.h"

namespace {

constexpr uint32_t kLeastLetters = 2;  // letters kept on each side of a soft hyphen's break

bool cyrillic(char16_t c) { return c >= 0x400 && c <= 0x4FF; }
bool latin(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}
bool letter(char16_t c) { return latin(c) || cyrillic(c); }
bool digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool ukrainianLetter(char16_t c) {
    return c == 0x404 || c == 0x454 || c == 0x406 || c == 0x456 || c == 0x407 || c == 0x457 || c == 0x490 ||
           c == 0x491;
}
// Capitals of the scripts above: the ranges where capitals come first, or pair with small letters.
bool capital(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE)) return true;
    if (c >= 0x400 && c <= 0x42F) return true;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x4BF))
        return c % 2 == 0;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1;
    return c == 0x178;
}

bool cyrillicLanguage(HyphenLanguage l) { return l == kRussian || l == kUkrainian; }
bool latinLanguage(HyphenLanguage l) { return l == kEnglish || l == kGerman || l == kFrench; }

// The places of one part of a word: letters and soft hyphens only, [start, end).
uint32_t partPlaces(Hyphenator& hyphenator, HyphenLanguage language, const char16_t* text, uint32_t start,
                    uint32_t end, uint32_t* places) {
    char16_t letters[kLongestHyphenatedWord] = {};
    uint32_t offsetAfter[kLongestHyphenatedWord] = {};  // the text offset just past each letter
    uint32_t n = 0;
    for (uint32_t i = start; i < end; ++i) {
        if (text[i] == kSoftHyphen) continue;
        if (n == kLongestHyphenatedWord) return 0;
        letters[n] = text[i];
        offsetAfter[n++] = i + 1;
    }
    uint8_t marks[kLongestHyphenatedWord] = {};
    hyphenateWord(hyphenator, language, letters, n, marks);
    uint32_t count = 0;
    uint32_t lettersBefore = 0;
    for (uint32_t i = start; i < end; ++i) {
        if (text[i] == kSoftHyphen) {
            // A soft hyphen right after a pattern's place is that place.
            bool taken = count && places[count - 1] == i;
            if (taken) places[count - 1] = i + 1;
            if (!taken && lettersBefore >= kLeastLetters && n - lettersBefore >= kLeastLetters)
                places[count++] = i + 1;
            continue;
        }
        if (marks[lettersBefore]) places[count++] = offsetAfter[lettersBefore];
        ++lettersBefore;
    }
    return count;
}

}  // namespace

HyphenLanguage wordLanguage(HyphenLanguage declared, char16_t letter, bool ukrainianParagraph) {
    if (cyrillic(letter)) {
        if (cyrillicLanguage(declared)) return declared;
        return ukrainianParagraph ? kUkrainian : kRussian;
    }
    if (latin(letter)) return latinLanguage(declared) ? declared : kEnglish;
    return kNoHyphenation;
}

bool holdsUkrainianLetters(const char16_t* paragraph, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
        if (ukrainianLetter(paragraph[i])) return true;
    }
    return false;
}

uint32_t hyphenPlaces(Hyphenator& hyphenator, HyphenLanguage language, const char16_t* text, uint32_t start,
                      uint32_t end, uint32_t* places) {
    if (language == kNoHyphenation) return 0;
    // The letters: from the first to the last, punctuation around them left out.
    uint32_t first = start, last = end;
    while (first < last && !letter(text[first])) ++first;
    while (last > first && !letter(text[last - 1])) --last;
    bool small = false;
    for (uint32_t i = start; i < end; ++i) {
        if (digit(text[i])) return 0;
        small = small || (letter(text[i]) && !capital(text[i]));
    }
    if (!small) return 0;
    uint32_t count = 0;
    uint32_t part = first;
    for (uint32_t i = first; i <= last; ++i) {
        if (i < last && text[i] != u'-') {
            // Anything but letters and soft hyphens inside a part (an apostrophe, a slash, a dot)
            // leaves the whole word unbroken.
            if (!letter(text[i]) && text[i] != kSoftHyphen) return 0;
            continue;
        }
        if (count + (i - part) > kLongestHyphenatedWord) return count;
        count += partPlaces(hyphenator, language, text, part, i, places + count);
        part = i + 1;
    }
    return count;
}
