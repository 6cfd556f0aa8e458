// Finding a phrase in the display text (UTF-16). A phrase is compiled once into a pattern and then
// looked for forward or backward from any offset, going on past the end of the text to its start (or
// before the start to the end), since the text is endless. Matching, unless the pattern asks for exact
// case, folds letter case fully (Latin, Cyrillic, Greek and the rest of Unicode, from the core's own
// tables: "STRASSE" finds "Stra\u00DFe"); "e" and "yo" of the Cyrillic alphabet always match each other;
// any run of white space, line breaks and paragraph ends matches any other run; soft hyphens in the
// text are passed over. A match starts and ends on whole characters. Nothing here allocates.
#pragma once

#include <cstdint>

// The longest phrase the search takes, in UTF-16 units (the find dialog's field holds fewer).
constexpr uint32_t kMaxSearchPhrase = 256;

struct SearchPattern {
    // The phrase as the text is compared with it: folded characters (or exact ones, with matchCase),
    // and kSearchSpace for each run of white space.
    uint32_t token[kMaxSearchPhrase * 3] = {};
    uint32_t tokenCount = 0;
    bool matchCase = false;
    bool wholeWord = false;
    // The UTF-16 units a match may begin with: every unit whose bit is set, and, when there are at most
    // kMaxFirstUnits of them, the same units listed for the vector scan (firstUnitCount 0: the bits
    // alone). When each of them is one character folding to one, the unit after the first of a match
    // is one of the second set's (or a soft hyphen), which the scan then checks too (secondUnitCount 0:
    // it does not).
    static constexpr uint32_t kMaxFirstUnits = 8;
    char16_t firstUnit[kMaxFirstUnits] = {};
    uint32_t firstUnitCount = 0;
    uint32_t firstBits[65536 / 32] = {};
    char16_t secondUnit[kMaxFirstUnits] = {};
    uint32_t secondUnitCount = 0;
    uint32_t secondBits[65536 / 32] = {};
};

constexpr uint32_t kSearchSpace = 0xFFFFFFFFu;

// Compiles a phrase of `length` units. False when it is empty (nothing but soft hyphens) or longer
// than kMaxSearchPhrase; the pattern then finds nothing.
bool compileSearch(const char16_t* phrase, uint32_t length, bool matchCase, bool wholeWord,
                   SearchPattern* pattern);

struct SearchMatch {
    uint32_t start = 0;
    uint32_t length = 0;   // 0: no match anywhere in the text
    bool wrapped = false;  // found only past the end (forward) or before the start (backward)
};

// Forward: the first match starting at `from` or after it, else the first from the start of the text.
// Backward: the last match starting before `from`, else the last in the whole text.
SearchMatch findText(const SearchPattern& pattern, const char16_t* text, uint32_t textLength, uint32_t from,
                     bool backward);

// The one match that starts at `at`, if any: its length in units, else 0.
uint32_t matchAt(const SearchPattern& pattern, const char16_t* text, uint32_t textLength, uint32_t at);

// Letter-case folding of one character, as the search compares it (without the "yo" rule): writes one
// to three characters to out and returns how many.
uint32_t foldCase(uint32_t character, uint32_t out[3]);

// Whether a character belongs to a word (letters, marks, digits, connector punctuation), for Whole word.
bool isWordCharacter(uint32_t character);

// White space as the search treats it: blanks, tabs, line and paragraph ends, the Unicode spaces.
bool isSearchSpace(uint32_t character);
