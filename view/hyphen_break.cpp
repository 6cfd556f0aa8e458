#include "view/hyphen_break.h"

#include "view/hyphen_places.h"
#include "view/unit_rules.h"

namespace {

constexpr char16_t kCR = 13, kLF = 10, kSpace = 32;

bool wordLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x400 && c <= 0x4FF);
}

bool separates(char16_t c) { return c == kSpace || c == kCR || c == kLF; }

// The width of the characters [from, to).
uint32_t widthOf(const char16_t* text, uint32_t textLength, const CharWidths& widths, uint32_t from,
                 uint32_t to) {
    uint32_t w = 0;
    for (uint32_t i = from; i < to;) {
        uint32_t units = 1;
        w += uint32_t(characterWidth(widths, text, textLength, i, units));
        i += units;
    }
    return w;
}

// Whether the paragraph holding `at` has letters of Ukrainian, found once per paragraph: the breaker
// walks forward, so the walk back to a paragraph's start covers each paragraph once.
bool ukrainianAt(LineHyphenation& h, const char16_t* text, uint32_t textLength, uint32_t at) {
    if (at < h.paragraphStart || at >= h.paragraphEnd) {
        uint32_t start = at;
        while (start > 0 && text[start - 1] != kLF) --start;
        uint32_t end = at;
        while (end < textLength && text[end] != kCR) ++end;
        h.paragraphStart = start;
        h.paragraphEnd = end;
        h.ukrainianParagraph = holdsUkrainianLetters(text + start, end - start);
    }
    return h.ukrainianParagraph;
}

// The language of the word [start, end) by its first letter.
HyphenLanguage languageOf(LineHyphenation& h, const char16_t* text, uint32_t textLength, uint32_t start,
                          uint32_t end) {
    uint32_t i = start;
    while (i < end && !wordLetter(text[i])) ++i;
    if (i == end) return kNoHyphenation;
    bool cyrillicWord = text[i] >= 0x400 && text[i] <= 0x4FF;
    bool needsParagraph = cyrillicWord && h.declared != kRussian && h.declared != kUkrainian;
    return wordLanguage(h.declared, text[i], needsParagraph && ukrainianAt(h, text, textLength, i));
}

}  // namespace

bool endsInsideWord(const char16_t* text, uint32_t textLength, uint32_t at) {
    if (at == 0 || at >= textLength || !wordLetter(text[at])) return false;
    uint32_t before = at - 1;
    while (before > 0 && isCombiningMark(text[before])) --before;
    return wordLetter(text[before]);
}

uint32_t hyphenatedLineEnd(LineHyphenation& h, const char16_t* text, uint32_t textLength,
                           const CharWidths& widths, uint32_t maxWidth, uint32_t s, uint32_t c,
                           uint32_t lineWidth, uint32_t normal) {
    if (!h.hyphenator || c >= textLength || separates(text[c])) return normal;
    auto hyphen = uint32_t(unitWidth(widths, kHyphenMinus));
    uint32_t wordStart = c, wordEnd = c;
    while (wordStart > 0 && !separates(text[wordStart - 1])) --wordStart;
    while (wordEnd < textLength && !separates(text[wordEnd])) ++wordEnd;
    bool cut = normal > s && endsInsideWord(text, textLength, normal);
    uint32_t after = wordEnd;
    while (after < textLength && text[after] == kSpace) ++after;
    bool lastWord = after == textLength || text[after] == kCR;

    // No place comes before the word's second letter on this line: when even that leaves no room for
    // the hyphen, there is nothing to look up.
    uint32_t onLine = wordStart > s ? wordStart : s;
    bool room =
        onLine + 2 <= c && lineWidth - widthOf(text, textLength, widths, onLine + 2, c) + hyphen <= maxWidth;
    if (room && (!lastWord || cut)) {
        HyphenLanguage language = languageOf(h, text, textLength, wordStart, wordEnd);
        uint32_t places[kLongestHyphenatedWord];
        uint32_t count = wordEnd - wordStart <= 4 * kLongestHyphenatedWord
                             ? hyphenPlaces(*h.hyphenator, language, text, wordStart, wordEnd, places)
                             : 0;
        // Longest prefix first: the widths of the units given back are taken off one place at a time.
        uint32_t back = c, width = lineWidth;
        for (uint32_t k = count; k-- > 0;) {
            uint32_t place = places[k];
            if (place > c || place <= s) continue;
            if (!cut && place <= normal) break;
            width -= widthOf(text, textLength, widths, place, back);
            back = place;
            // A place right after a soft hyphen shows that soft hyphen as the hyphen, which the
            // width already counts as nothing.
            if (width + hyphen <= maxWidth) return place;
        }
    }
    if (!cut) return normal;
    // The cut shows a hyphen: it goes back until the hyphen fits, keeping one character at least.
    uint32_t end = normal;
    uint32_t width = widthOf(text, textLength, widths, s, end);
    while (end > s + 1 && width + hyphen > maxWidth) {
        uint32_t start = end - 1;
        while (start > s + 1 && (isLowSurrogate(text[start]) || isCombiningMark(text[start]))) --start;
        width -= widthOf(text, textLength, widths, start, end);
        end = start;
    }
    return end;
}
