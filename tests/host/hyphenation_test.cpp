// The hyphenator against a reference reading Debian's pattern files: every word of the corpus's
// documents gets the same points from the program's patterns (unpacked from inside it, the word folded
// and spelled in the patterns' character set by the program) as from the reference (the word folded by
// glibc and spelled by iconv). The reference is Debian's own libhyphen for the files written for it
// (English, German, French) and a plain reading of TeX's patterns for the files that are TeX's patterns
// as they stand (Russian, Ukrainian), which libhyphen itself reads only in part.
#include <gtest/gtest.h>
#include <hyphen.h>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "import/load_document.h"
#include "test_support.h"
#include "view/hyphenation.h"

namespace {

const char* const kPatternFiles[kHyphenLanguageCount] = {
    nullptr,
    "/usr/share/hyphen/hyph_ru_RU.dic",
    "/usr/share/hyphen/hyph_uk_UA.dic",
    "/usr/share/hyphen/hyph_en_US.dic",
    "/usr/share/hyphen/hyph_de_DE.dic",
    "/usr/share/hyphen/hyph_fr.dic",
};
bool texForm(HyphenLanguage language) { return language == kRussian || language == kUkrainian; }

std::string convert(const char* to, const char* from, const std::string& bytes, bool* ok) {
    iconv_t cd = iconv_open(to, from);
    std::string out;
    *ok = cd != reinterpret_cast<iconv_t>(-1);
    if (!*ok) return out;
    std::vector<char> buffer(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outNext = buffer.data();
    size_t outLeft = buffer.size();
    *ok = iconv(cd, &in, &inLeft, &outNext, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    out.assign(buffer.data(), outNext);
    return out;
}

std::u16string utf16Of(const std::string& bytes, const char* encoding) {
    bool ok = false;
    std::string units = convert("UTF-16LE", encoding, bytes, &ok);
    std::u16string text;
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
        text +=
            static_cast<char16_t>(static_cast<uint8_t>(units[i]) | static_cast<uint8_t>(units[i + 1]) << 8);
    }
    return text;
}

// TeX's reading of a file of patterns as it stands, the way its hyphenation was made: every pattern
// that matches inside the word (with a dot at each end) counts, the highest digit between two letters
// wins and an odd one is a break; a word of the \hyphenation block breaks at its hyphens alone. Two
// letters at least stay on each side.
struct TexPatterns {
    std::map<std::u16string, std::vector<int>> patterns;  // letters -> digits, one more than letters
    std::map<std::u16string, std::string> exceptions;     // word -> marks

    explicit TexPatterns(const char* path) {
        std::string file = readFile(path);
        size_t firstLine = file.find('\n');
        std::string charset = file.substr(0, firstLine);
        std::u16string text = utf16Of(file.substr(firstLine + 1), charset.c_str());
        bool inExceptions = false;
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] == u'%') {  // a comment, to the line's end
                while (i < text.size() && text[i] != u'\n') ++i;
                continue;
            }
            if (text[i] <= u' ') {
                ++i;
                continue;
            }
            size_t start = i;
            while (i < text.size() && text[i] > u' ' && text[i] != u'%') ++i;
            std::u16string token = text.substr(start, i - start);
            if (token == u"\\hyphenation{") {
                inExceptions = true;
            } else if (token == u"}") {
                inExceptions = false;
            } else if (inExceptions) {
                addException(token);
            } else {
                addPattern(token);
            }
        }
    }

    void addPattern(const std::u16string& token) {
        std::u16string letters;
        std::vector<int> digits(1, 0);
        for (char16_t c : token) {
            if (c >= u'0' && c <= u'9') {
                digits.back() = c - u'0';
            } else {
                letters += c;
                digits.push_back(0);
            }
        }
        patterns[letters] = digits;
    }

    void addException(const std::u16string& token) {
        std::u16string word;
        std::string marks;
        for (char16_t c : token) {
            if (c == u'-') {
                marks.back() = '1';
            } else {
                word += c;
                marks += '0';
            }
        }
        exceptions[word] = marks;
    }

    std::string marks(const std::u16string& word) const {
        size_t n = word.size();
        std::string out(n, '0');
        auto exception = exceptions.find(word);
        if (exception != exceptions.end()) {
            out = exception->second;
        } else {
            std::u16string dotted = u"." + word + u".";
            std::vector<int> values(dotted.size() + 1, 0);
            for (size_t start = 0; start < dotted.size(); ++start) {
                for (size_t length = 1; start + length <= dotted.size(); ++length) {
                    auto pattern = patterns.find(dotted.substr(start, length));
                    if (pattern == patterns.end()) continue;
                    for (size_t k = 0; k < pattern->second.size(); ++k)
                        values[start + k] = std::max(values[start + k], pattern->second[k]);
                }
            }
            // values[k] lies before dotted[k]: a break after the word's letter i is values[i + 2].
            for (size_t i = 0; i + 1 < n; ++i) out[i] = values[i + 2] % 2 ? '1' : '0';
        }
        for (size_t i = 0; i < n; ++i) {
            if (i + 1 < 2 || n - (i + 1) < 2) out[i] = '0';
        }
        return out;
    }
};

// Debian's libhyphen on its own pattern files, as a reader would call it on a word; TeX's reading of
// the files in TeX's form.
struct Reference {
    HyphenDict* dictionaries[kHyphenLanguageCount] = {};
    std::map<HyphenLanguage, TexPatterns> tex;
    locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);

    Reference() {
        for (int i = 1; i < kHyphenLanguageCount; ++i) {
            auto language = static_cast<HyphenLanguage>(i);
            dictionaries[i] = hnj_hyphen_load(kPatternFiles[i]);
            if (texForm(language)) tex.emplace(language, TexPatterns(kPatternFiles[i]));
        }
    }
    ~Reference() {
        for (HyphenDict* d : dictionaries) {
            if (d) hnj_hyphen_free(d);
        }
        if (locale) freelocale(locale);
    }

    // The marks of the word, or "" when the reference cannot spell it.
    std::string marks(HyphenLanguage language, const std::u16string& word) const {
        HyphenDict* dictionary = dictionaries[language];
        std::string units;
        for (char16_t c : word) {
            auto small = static_cast<char16_t>(towlower_l(c, locale));
            units += static_cast<char>(small & 0xFF);
            units += static_cast<char>(small >> 8);
        }
        bool ok = false;
        std::string spelled = convert(dictionary->cset, "UTF-16LE", units, &ok);
        if (!ok) return "";
        if (texForm(language)) return tex.at(language).marks(utf16Of(units, "UTF-16LE"));
        std::vector<char> hyphens(spelled.size() + 5);
        char** rep = nullptr;
        int* pos = nullptr;
        int* cut = nullptr;
        hnj_hyphen_hyphenate3(dictionary, spelled.c_str(), static_cast<int>(spelled.size()), hyphens.data(),
                              nullptr, &rep, &pos, &cut, 2, 2, 0, 0);
        std::string out;
        for (size_t i = 0; i < word.size(); ++i) {
            bool replaced = rep && rep[i];
            out += (hyphens[i] & 1) && !replaced && i + 1 < word.size() ? '1' : '0';
        }
        if (rep) {
            for (size_t i = 0; i < spelled.size(); ++i) free(rep[i]);
        }
        free(rep);
        free(pos);
        free(cut);
        return out;
    }
};

std::string marksOf(Hyphenator& hyphenator, HyphenLanguage language, const std::u16string& word, bool* ok) {
    std::vector<uint8_t> breaks(word.size() + 1, 7);
    *ok = hyphenateWord(hyphenator, language, word.data(), static_cast<uint32_t>(word.size()), breaks.data());
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) out += breaks[i] ? '1' : '0';
    EXPECT_EQ(breaks[word.size()], 7) << "wrote past the word";
    return out;
}

bool cyrillic(char16_t c) { return c >= 0x400 && c <= 0x4FF; }
bool latin(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool ukrainianOnly(char16_t c) {
    return c == 0x456 || c == 0x406 || c == 0x457 || c == 0x407 || c == 0x454 || c == 0x404 || c == 0x491 ||
           c == 0x490;
}

const char* iconvName(int32_t encoding) {
    switch (encoding) {
    case ANSI: return "CP1251";
    case KOI8R: return "KOI8-R";
    case UTF8: return "UTF-8";
    default: return "ASCII";
    }
}

// The words of every corpus document, by language: runs of Cyrillic letters (Ukrainian when one of
// its own letters occurs) and runs of Latin letters.
std::map<HyphenLanguage, std::set<std::u16string>> corpusWords() {
    std::map<HyphenLanguage, std::set<std::u16string>> words;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TEVRANO_CORPUS_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        std::string bytes = readFile(entry.path().string());
        DocumentState state;
        RawText text;
        MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
        if (!loadDocument(memoryDocumentFile(memory), state, text, nullptr)) continue;
        std::string raw(reinterpret_cast<const char*>(text.text), text.textLength);
        std::free(text.textBlock);
        std::u16string units = utf16Of(raw, iconvName(state.documentEncoding));
        size_t i = 0;
        while (i < units.size()) {
            size_t start = i;
            if (cyrillic(units[i])) {
                bool ukrainian = false;
                for (; i < units.size() && cyrillic(units[i]); ++i) ukrainian |= ukrainianOnly(units[i]);
                words[ukrainian ? kUkrainian : kRussian].insert(units.substr(start, i - start));
            } else if (latin(units[i])) {
                while (i < units.size() && latin(units[i])) ++i;
                words[kEnglish].insert(units.substr(start, i - start));
            } else {
                ++i;
            }
        }
    }
    return words;
}

std::string utf8Of(const std::u16string& word) {
    std::string units;
    for (char16_t c : word) {
        units += static_cast<char>(c & 0xFF);
        units += static_cast<char>(c >> 8);
    }
    bool ok = false;
    return convert("UTF-8", "UTF-16LE", units, &ok);
}

TEST(Hyphenation, EveryCorpusWordAsTheReference) {
    Reference reference;
    for (int i = 1; i < kHyphenLanguageCount; ++i) {
        ASSERT_NE(reference.dictionaries[i], nullptr) << kPatternFiles[i];
    }
    Hyphenator hyphenator = {};
    auto words = corpusWords();
    ASSERT_GT(words[kRussian].size(), 5000u);
    ASSERT_GT(words[kEnglish].size(), 5000u);
    for (HyphenLanguage language : {kRussian, kEnglish, kUkrainian}) {
        size_t hyphenated = 0;
        for (const std::u16string& word : words[language]) {
            bool ok = false;
            std::string ours = marksOf(hyphenator, language, word, &ok);
            if (word.size() > kLongestHyphenatedWord) {
                EXPECT_FALSE(ok);
                EXPECT_EQ(ours.find('1'), std::string::npos);
                continue;
            }
            std::string expected = reference.marks(language, word);
            EXPECT_EQ(ours, expected) << utf8Of(word) << " (language " << int(language) << ")";
            if (ours.find('1') != std::string::npos) ++hyphenated;
        }
        // Most words of a real text have a point; a reader that lost its patterns would have none.
        if (language != kUkrainian) {
            EXPECT_GT(hyphenated, words[language].size() / 2) << int(language);
        }
    }
    releaseHyphenator(hyphenator);
}

// Words of the languages the corpus lacks, and words the patterns treat specially: capitals, the
// letters of Latin-1 and Latin Extended-A, Ukrainian letters, and words no pattern set can spell.
TEST(Hyphenation, WordsOfEveryLanguageAsTheReference) {
    struct Case {
        HyphenLanguage language;
        const char* word;  // UTF-8
    };
    const Case cases[] = {
        {kGerman, "Silbentrennung"},
        {kGerman, "Donaudampfschifffahrt"},
        {kGerman, "\xC3\x9C"
                  "berraschung"},
        {kGerman, "Stra\xC3\x9F"
                  "enbahn"},
        {kGerman, "Schiffahrt"},
        {kFrench, "anticonstitutionnellement"},
        {kFrench, "\xC5\x93"
                  "cum\xC3\xA9nique"},
        {kFrench, "\xC3\x89L\xC3\x89PHANT"},
        {kUkrainian, "\xD0\x87\xD0\xB6\xD0\xB0\xD1\x87\xD0\xBE\xD0\xBA"},
        {kUkrainian, "\xD2\x91\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xBA"},
        {kRussian, "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90"},
        {kRussian, "HYPHENATION"},
        {kEnglish, "HYPHENATION"},
        {kEnglish, "Encyclopaedia"},
    };
    Reference reference;
    Hyphenator hyphenator = {};
    for (const Case& c : cases) {
        std::u16string word = utf16Of(c.word, "UTF-8");
        bool ok = false;
        std::string ours = marksOf(hyphenator, c.language, word, &ok);
        EXPECT_EQ(ours, reference.marks(c.language, word)) << c.word;
    }
    releaseHyphenator(hyphenator);
}

TEST(Hyphenation, KnownPointsAndRefusals) {
    Hyphenator hyphenator = {};
    struct Case {
        HyphenLanguage language;
        const char* word;   // UTF-8
        const char* marks;  // '1' where a hyphen may follow the letter
        bool ok;
    };
    const Case cases[] = {
        {kEnglish, "hyphenation", "01000100000", true},
        {kEnglish, "cat", "000", false},                 // too short to break
        {kEnglish, "ab\xD0\xB1\xD0\xB2", "0000", true},  // UTF-8 patterns spell any letter
        {kRussian, "abcdef", "000000", true},            // KOI8-R spells ASCII: no pattern matches
        // Points that need every pattern matching at a letter, not the longest alone, and words of
        // the patterns' exceptions: the second breaks at its hyphen only, the third nowhere.
        {kRussian, "\xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE", "010100", true},  // молоко
        {kRussian, "\xD1\x82\xD0\xB0\xD0\xBA\xD0\xB6\xD0\xB5", "00100", true},           // также
        {kRussian, "\xD0\xB1\xD0\xB5\xD0\xB7\xD0\xB4\xD0\xBD", "00000", true},           // бездн
        {kRussian, "\xD0\xB0\xD0\xB1\xC3\xA9\xD0\xB2", "0000", false},  // no e acute in KOI8-R
        {kNoHyphenation, "hyphenation", "00000000000", false},
    };
    for (const Case& c : cases) {
        std::u16string word = utf16Of(c.word, "UTF-8");
        bool ok = false;
        EXPECT_EQ(marksOf(hyphenator, c.language, word, &ok), c.marks) << c.word;
        EXPECT_EQ(ok, c.ok) << c.word;
    }
    std::u16string longWord(kLongestHyphenatedWord + 1, u'a');
    bool ok = true;
    EXPECT_EQ(marksOf(hyphenator, kEnglish, longWord, &ok), std::string(longWord.size(), '0'));
    EXPECT_FALSE(ok);
    // A word asked for again, in its language and in another, from the words kept and not.
    EXPECT_EQ(marksOf(hyphenator, kEnglish, u"hyphenation", &ok), "01000100000");
    EXPECT_TRUE(ok);
    EXPECT_EQ(marksOf(hyphenator, kNoHyphenation, u"hyphenation", &ok), "00000000000");
    EXPECT_FALSE(ok);
    EXPECT_EQ(marksOf(hyphenator, kEnglish, u"cat", &ok), "000");
    EXPECT_FALSE(ok);
    // A second hyphenator after a release loads the patterns again.
    releaseHyphenator(hyphenator);
    EXPECT_EQ(marksOf(hyphenator, kEnglish, u"hyphenation", &ok), "01000100000");
    releaseHyphenator(hyphenator);
}

TEST(Hyphenation, LanguageOfTag) {
    struct Case {
        const char* tag;
        HyphenLanguage language;
    };
    const Case cases[] = {
        {"ru", kRussian},        {"ru-RU", kRussian},    {"RU_ru", kRussian},  {"rus", kRussian},
        {"uk-UA", kUkrainian},   {"en", kEnglish},       {"en-GB", kEnglish},  {"de-AT", kGerman},
        {"fr", kFrench},         {"be", kNoHyphenation}, {"", kNoHyphenation}, {"english", kNoHyphenation},
        {"-ru", kNoHyphenation},
    };
    for (const Case& c : cases) EXPECT_EQ(hyphenLanguageOfTag(c.tag), c.language) << c.tag;
    EXPECT_EQ(hyphenLanguageOfTag(nullptr), kNoHyphenation);
}

}  // namespace
