#include "view/hyphenation.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

// clang-format off
#include "view/hyphen_build.h"
#include <hyphen.h>
// clang-format on

#include "view/hyphen_dictionary.h"
#include "view/hyphen_patterns.h"

// libhyphen reads its pattern file line by line through fgets, which its build turns into this reader
// of the unpacked patterns in memory (view/hyphen_build.h).
extern "C" char* tevranoReadPatternLine(char* line, int size, FILE* stream) {
    auto* reader = reinterpret_cast<HyphenPatternReader*>(stream);
    if (size <= 0 || reader->next == reader->end) return nullptr;
    int n = 0;
    while (n < size - 1 && reader->next != reader->end) {
        char c = *reader->next++;
        line[n++] = c;
        if (c == '\n') break;
    }
    line[n] = '\0';
    return line;
}

namespace {

// libhyphen keeps what the patterns ask for and at least this many letters on each side of a break.
constexpr int kLeastLettersAround = 2;

// The dictionary of a language's patterns, made by the program's builder (view/hyphen_dictionary.h), or
// by libhyphen's own loader when the patterns need it (byLibhyphen set then).
HyphenDict* loadDictionary(HyphenLanguage language, bool& byLibhyphen) {
    if (language >= kHyphenPatternCount) return nullptr;
    const HyphenPatterns& patterns = kHyphenPatterns[language];
    if (!patterns.packed || patterns.length == 0) return nullptr;
    auto* text = static_cast<Bytef*>(std::malloc(patterns.length));
    if (!text) return nullptr;
    uLongf length = patterns.length;
    HyphenDict* dictionary = nullptr;
    if (uncompress(text, &length, patterns.packed, patterns.packedLength) == Z_OK &&
        length == patterns.length) {
        const char* patternText = reinterpret_cast<const char*>(text);
        HyphenBuild built = HyphenBuild::kOutOfMemory;
        dictionary = buildHyphenDictionary(patternText, uint32_t(length), built);
        if (built == HyphenBuild::kNeedsLibhyphen) {
            HyphenPatternReader reader{patternText, patternText + length};
            dictionary = hnj_hyphen_load_file(reinterpret_cast<FILE*>(&reader));
            byLibhyphen = dictionary != nullptr;
        }
    }
    std::free(text);
    return dictionary;
}

HyphenDict* dictionaryOf(Hyphenator& hyphenator, HyphenLanguage language) {
    if (language == kNoHyphenation || language >= kHyphenLanguageCount) return nullptr;
    if (!hyphenator.dictionaries[language] && !hyphenator.unavailable[language]) {
        hyphenator.dictionaries[language] = loadDictionary(language, hyphenator.byLibhyphen[language]);
        hyphenator.unavailable[language] = !hyphenator.dictionaries[language];
    }
    return static_cast<HyphenDict*>(hyphenator.dictionaries[language]);
}

// The small letter of a capital of the Latin, Latin-1, Latin Extended-A and Cyrillic letters (the
// patterns are written in small letters); any other unit as it is.
char16_t smallLetter(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
    if (c == 0x178) return 0xFF;
    bool evenCapital = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x4BF);
    bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenCapital && c % 2 == 0) || (oddCapital && c % 2 == 1)) return static_cast<char16_t>(c + 1);
    return c;
}

// KOI8-R bytes of the small Cyrillic letters from U+0430.
constexpr uint8_t kKoi8Small[32] = {0xC1, 0xC2, 0xD7, 0xC7, 0xC4, 0xC5, 0xD6, 0xDA, 0xC9, 0xCA, 0xCB,
                                    0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD2, 0xD3, 0xD4, 0xD5, 0xC6, 0xC8,
                                    0xC3, 0xDE, 0xDB, 0xDD, 0xDF, 0xD9, 0xD8, 0xDC, 0xC0, 0xD1};
constexpr uint8_t kKoi8SmallYo = 0xA3;

// Appends the character in the patterns' own character set; false when that set lacks it.
bool appendInCharacterSet(const char* characterSet, char16_t c, char* out, int& n) {
    if (std::strcmp(characterSet, "UTF-8") == 0) {
        if (c >= 0xD800 && c <= 0xDFFF) return false;
        if (c < 0x80) {
            out[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            out[n++] = static_cast<char>(0xC0 | (c >> 6));
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out[n++] = static_cast<char>(0xE0 | (c >> 12));
            out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        return true;
    }
    if (std::strcmp(characterSet, "ISO8859-1") == 0) {
        if (c == 0 || c > 0xFF) return false;
        out[n++] = static_cast<char>(c);
        return true;
    }
    if (std::strcmp(characterSet, "KOI8-R") == 0) {
        if (c > 0 && c < 0x80) {
            out[n++] = static_cast<char>(c);
        } else if (c >= 0x430 && c <= 0x44F) {
            out[n++] = static_cast<char>(kKoi8Small[c - 0x430]);
        } else if (c == 0x451) {
            out[n++] = static_cast<char>(kKoi8SmallYo);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

// The recent words: a table indexed by a hash of the language and the word, one word per entry, the
// newest in place of whatever was there. Only words up to kCachedLength units are kept.
constexpr uint32_t kRecentWords = 8192;
constexpr uint32_t kCachedLength = 24;

struct RecentWord {
    uint8_t language;  // kNoHyphenation: the entry is empty
    uint8_t length;
    bool ok;
    uint32_t marks;  // bit i: a hyphen may follow character i
    char16_t units[kCachedLength];
};

RecentWord* recentEntry(Hyphenator& hyphenator, HyphenLanguage language, const char16_t* word,
                        uint32_t length) {
    if (length > kCachedLength) return nullptr;
    if (!hyphenator.recent) hyphenator.recent = std::calloc(kRecentWords, sizeof(RecentWord));
    if (!hyphenator.recent) return nullptr;
    uint32_t hash = 2166136261u ^ language;
    for (uint32_t i = 0; i < length; ++i) hash = (hash ^ word[i]) * 16777619u;
    return static_cast<RecentWord*>(hyphenator.recent) + (hash ^ (hash >> 15)) % kRecentWords;
}

bool sameWord(const RecentWord& entry, HyphenLanguage language, const char16_t* word, uint32_t length) {
    return entry.language == language && entry.length == length &&
           std::memcmp(entry.units, word, length * sizeof(char16_t)) == 0;
}

void releaseReplacements(char** replacements, int* positions, int* cuts, int count) {
    if (replacements) {
        for (int i = 0; i < count; ++i) std::free(replacements[i]);
    }
    std::free(replacements);
    std::free(positions);
    std::free(cuts);
}

}  // namespace

namespace {

bool markWord(Hyphenator& hyphenator, HyphenLanguage language, const char16_t* word, uint32_t length,
              uint8_t* breaks) {
    HyphenDict* dictionary = dictionaryOf(hyphenator, language);
    if (!dictionary) return false;
    char bytes[3 * kLongestHyphenatedWord + 1];
    int n = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (!appendInCharacterSet(dictionary->cset, smallLetter(word[i]), bytes, n)) return false;
    }
    bytes[n] = '\0';
    char hyphens[3 * kLongestHyphenatedWord + 5];
    char** replacements = nullptr;
    int* positions = nullptr;
    int* cuts = nullptr;
    int failed = hnj_hyphen_hyphenate3(dictionary, bytes, n, hyphens, nullptr, &replacements, &positions,
                                       &cuts, kLeastLettersAround, kLeastLettersAround, 0, 0);
    // After the call the marks are per character (libhyphen counts a UTF-8 word's characters itself).
    // A break that changes the word's letters (some German patterns) is not one the text can show.
    if (!failed) {
        for (uint32_t i = 0; i + 1 < length; ++i) {
            breaks[i] = (hyphens[i] & 1) && !(replacements && replacements[i]) ? 1 : 0;
        }
    }
    releaseReplacements(replacements, positions, cuts, n);
    return !failed;
}

}  // namespace

bool hyphenateWord(Hyphenator& hyphenator, HyphenLanguage language, const char16_t* word, uint32_t length,
                   uint8_t* breaks) {
    std::memset(breaks, 0, length);
    if (length < 2 * kLeastLettersAround || length > kLongestHyphenatedWord) return false;
    if (language == kNoHyphenation || language >= kHyphenLanguageCount) return false;
    RecentWord* recent = recentEntry(hyphenator, language, word, length);
    if (recent && sameWord(*recent, language, word, length)) {
        for (uint32_t i = 0; i < length; ++i) breaks[i] = (recent->marks >> i) & 1;
        return recent->ok;
    }
    bool ok = markWord(hyphenator, language, word, length, breaks);
    if (recent) {
        recent->language = language;
        recent->length = uint8_t(length);
        recent->ok = ok;
        recent->marks = 0;
        for (uint32_t i = 0; i < length; ++i) recent->marks |= uint32_t(breaks[i] != 0) << i;
        std::memcpy(recent->units, word, length * sizeof(char16_t));
    }
    return ok;
}

void releaseHyphenator(Hyphenator& hyphenator) {
    for (int i = 0; i < kHyphenLanguageCount; ++i) {
        auto* dictionary = static_cast<HyphenDict*>(hyphenator.dictionaries[i]);
        if (dictionary && hyphenator.byLibhyphen[i]) {
            hnj_hyphen_free(dictionary);
        } else if (dictionary) {
            releaseHyphenDictionary(dictionary);
        }
        hyphenator.dictionaries[i] = nullptr;
        hyphenator.byLibhyphen[i] = false;
        hyphenator.unavailable[i] = false;
    }
    std::free(hyphenator.recent);
    hyphenator.recent = nullptr;
}

HyphenLanguage hyphenLanguageOfTag(const char* tag) {
    if (!tag) return kNoHyphenation;
    char primary[4] = {};
    int n = 0;
    for (; tag[n] && tag[n] != '-' && tag[n] != '_'; ++n) {
        if (n == 3) return kNoHyphenation;
        char c = tag[n];
        primary[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    struct Tag {
        const char* code;
        HyphenLanguage language;
    };
    static const Tag kTags[] = {{"ru", kRussian}, {"rus", kRussian}, {"uk", kUkrainian}, {"ukr", kUkrainian},
                                {"en", kEnglish}, {"eng", kEnglish}, {"de", kGerman},    {"deu", kGerman},
                                {"ger", kGerman}, {"fr", kFrench},   {"fra", kFrench},   {"fre", kFrench}};
    for (const Tag& t : kTags) {
        if (std::strcmp(primary, t.code) == 0) return t.language;
    }
    return kNoHyphenation;
}
