// Hyphenation by Liang's patterns (libhyphen, with the patterns of Debian's hyphen-* packages kept
// inside the program): where a word may break with a hyphen. A Hyphenator loads each language's
// patterns the first time a word of it is asked for, and keeps the marks of the words it was asked for
// lately (a text repeats its words, and the breaker asks for one at almost every line); it owns both
// until releaseHyphenator. A zero-initialised Hyphenator is ready for use.
#pragma once

#include <cstdint>

enum HyphenLanguage : uint8_t {
    kNoHyphenation = 0,
    kRussian,
    kUkrainian,
    kEnglish,
    kGerman,
    kFrench,
    kHyphenLanguageCount
};

struct Hyphenator {
    void* dictionaries[kHyphenLanguageCount];  // libhyphen's HyphenDict, once loaded
    bool unavailable[kHyphenLanguageCount];    // failed to load: not tried again
    bool byLibhyphen[kHyphenLanguageCount];    // made by libhyphen's own loader, released by it
    void* recent;                              // the marks of words asked for lately, made on first use
};

// Longer words are not hyphenated (no word of a language is this long; the breaker breaks them as it
// breaks any word wider than the line).
constexpr uint32_t kLongestHyphenatedWord = 64;

// Marks in breaks[0..length) where the word may break: breaks[i] is 1 when a hyphen may follow its
// character i, else 0. The word is letters only (the caller strips punctuation), in any case; the
// patterns keep at least two letters before and after a break, or what they ask for. Returns false,
// with every mark 0, when the language has no patterns, the word is too short or too long, or it holds a
// character the language's patterns cannot spell.
bool hyphenateWord(Hyphenator& hyphenator, HyphenLanguage language, const char16_t* word, uint32_t length,
                   uint8_t* breaks);

// Releases every loaded language; the hyphenator may be used again afterwards.
void releaseHyphenator(Hyphenator& hyphenator);

// The language of a declared language tag ("ru", "ru-RU", "EN_gb", "uk"...), kNoHyphenation when it
// has no patterns here or is empty.
HyphenLanguage hyphenLanguageOfTag(const char* tag);
