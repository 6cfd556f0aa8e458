// Where the line breaker may end a line inside a word, with a hyphen: a paragraph's language, and the
// places inside one word that its patterns and soft hyphens give and the rules allow. Works on the
// UTF-16 display text; pure but for the patterns the Hyphenator loads.
#pragma once

#include <cstdint>

#include "view/hyphenation.h"
#include "view/unit_rules.h"

// The language to hyphenate a word in, by its first letter: a Cyrillic word is in the declared
// language when that is Russian or Ukrainian, else Ukrainian when its paragraph holds one of the
// letters of Ukrainian alone (holdsUkrainianLetters), else Russian; a Latin word is in the declared
// language when that is English, German or French, else English. kNoHyphenation for any other letter.
HyphenLanguage wordLanguage(HyphenLanguage declared, char16_t letter, bool ukrainianParagraph);

// Whether the paragraph holds one of i, yi, ye or ghe with upturn of Ukrainian (either case).
bool holdsUkrainianLetters(const char16_t* paragraph, uint32_t length);

// The places inside the word text[start, end) (a run of characters without spaces) where a line may
// end with a hyphen, as text offsets (the line then holds text up to the place), ascending; returns how
// many, at most kLongestHyphenatedWord. Punctuation before and after the word's letters stays with
// them; its parts between hard hyphens are hyphenated one by one. A place keeps two letters or what
// the patterns ask for on each side, a soft hyphen is a place too (a line may end with it), and a word
// that holds a digit or has capitals only has none.
uint32_t hyphenPlaces(Hyphenator& hyphenator, HyphenLanguage language, const char16_t* text, uint32_t start,
                      uint32_t end, uint32_t* places);
