// The dictionary builder against libhyphen's own loader (the program's build of it, reading the same
// text through the program's fgets): over every language's patterns as the program keeps them, and
// over small pattern files with every kind of line the loader reads, both dictionaries give each word
// the same marks and carry the same settings.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "view/hyphen_dictionary.h"
#include "view/hyphen_patterns.h"
#include "view/hyphenation.h"

namespace {

// The loader is handed the address of a HyphenPatternReader, a start and an end pointer into the
// text, cast to a FILE pointer. It works only with the build of libhyphen whose fgets casts it
// back; a real stdio call on it would be undefined. The reader is a local, so it serves for this
// one call only.
HyphenDict* loadByLibhyphen(const std::string& text) {
    HyphenPatternReader reader{text.data(), text.data() + text.size()};
    return hnj_hyphen_load_file(reinterpret_cast<FILE*>(&reader));
}

// The marks libhyphen gives the word (its bytes in the dictionary's character set) over `dictionary`.
std::string marksOf(HyphenDict* dictionary, const std::string& word) {
    // libhyphen asks for five bytes more than the word in this buffer.
    std::vector<char> hyphens(word.size() + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    // The 2, 2 keep two letters at each end of the word, and the null asks for no hyphenated copy
    // of it.
    hnj_hyphen_hyphenate3(dictionary, word.c_str(), static_cast<int>(word.size()), hyphens.data(), nullptr,
                          &rep, &pos, &cut, 2, 2, 0, 0);
    // libhyphen allocates these arrays only when a pattern that changes letters matched, so they
    // may still be null here. The strings inside go first, then the array that holds them; freeing
    // null does nothing.
    if (rep) {
        for (size_t i = 0; i < word.size(); ++i) std::free(rep[i]);
    }
    std::free(rep);
    std::free(pos);
    std::free(cut);
    // In a UTF-8 dictionary libhyphen packs the marks to one a character and ends them with a NUL,
    // so they can be shorter than the word's bytes. The bound keeps the read inside the word when
    // no NUL comes earlier.
    return std::string(hyphens.data(), strnlen(hyphens.data(), word.size()));
}

// Walks both chains of levels in step. A null on either side ends the walk without a failure, so a
// chain that ends early is caught by the nextlevel comparison, before the step to the next level.
// A failed ASSERT leaves this function only, and the caller goes on.
void expectSameSettings(const HyphenDict* ours, const HyphenDict* reference, const char* what) {
    for (int level = 0; ours && reference; ++level) {
        SCOPED_TRACE(std::string(what) + ", level " + std::to_string(level));
        EXPECT_EQ(ours->lhmin, reference->lhmin);
        EXPECT_EQ(ours->rhmin, reference->rhmin);
        EXPECT_EQ(ours->clhmin, reference->clhmin);
        EXPECT_EQ(ours->crhmin, reference->crhmin);
        EXPECT_EQ(ours->utf8, reference->utf8);
        EXPECT_STREQ(ours->cset, reference->cset);
        ASSERT_EQ(ours->nohyphenl, reference->nohyphenl);
        ASSERT_EQ(ours->nohyphen == nullptr, reference->nohyphen == nullptr);
        // The entries lie one after another, each closed by a NUL, and nohyphenl counts the commas
        // between them: "-,',x" gives 2 and three strings, hence the <= below. The two ASSERTs
        // above must come first, since they keep both pointers on entries that exist.
        const char* a = ours->nohyphen;
        const char* b = reference->nohyphen;
        for (int i = 0; a && i <= ours->nohyphenl; ++i, a += std::strlen(a) + 1, b += std::strlen(b) + 1)
            EXPECT_STREQ(a, b) << "no-hyphen entry " << i;
        EXPECT_EQ(ours->nextlevel == nullptr, reference->nextlevel == nullptr);
        ours = ours->nextlevel;
        reference = reference->nextlevel;
        // By now the second level has been compared, and whether a third follows it.
        if (level == 1) break;
    }
}

// Words for a pattern file: each pattern's letters alone, doubled in part and with letters before,
// so that patterns match at a word's ends, inside it and across one another.
std::vector<std::string> wordsOfPatterns(const std::string& text) {
    std::vector<std::string> words;
    // Starting from the first line end skips the character set's name, which is no pattern.
    size_t at = text.find('\n');
    while (at != std::string::npos && at + 1 < text.size()) {
        size_t end = text.find('\n', at + 1);
        std::string line = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        at = end;
        std::string letters;
        // Keeps what precedes the first blank or control character, less digits and dots: ".ab2"
        // gives "ab". The cast matters where char is signed, as letters above 0x7F would otherwise
        // compare below a space and end the word.
        for (char c : line) {
            if (static_cast<unsigned char>(c) <= ' ') break;
            if ((c < '0' || c > '9') && c != '.') letters += c;
        }
        if (letters.size() < 2 || letters.size() > 40 || letters.find('#') != std::string::npos) continue;
        // The step back over UTF-8 continuation bytes keeps the copied half from ending inside a
        // character; in an 8-bit set it can only make the half shorter. "hyph" gives "hyph",
        // "hyphhy" and "abhyph".
        size_t half = letters.size() / 2;
        while (half > 0 && (static_cast<unsigned char>(letters[half]) & 0xC0) == 0x80) --half;  // whole UTF-8
        words.push_back(letters);
        words.push_back(letters + letters.substr(0, half));
        words.push_back("ab" + letters);
    }
    return words;
}

TEST(HyphenDictionary, EveryLanguageAsLibhyphensLoader) {
    for (int language = 1; language < kHyphenLanguageCount; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        const HyphenPatterns& patterns = kHyphenPatterns[language];
        std::string text(patterns.length, '\0');
        // On the way in this is the room in the buffer; uncompress fails rather than write past
        // it.
        uLongf length = patterns.length;
        ASSERT_EQ(
            uncompress(reinterpret_cast<Bytef*>(&text[0]), &length, patterns.packed, patterns.packedLength),
            Z_OK);
        // Starts as a failure, so that kBuilt can only come from the builder.
        HyphenBuild built = HyphenBuild::kOutOfMemory;
        HyphenDict* ours = buildHyphenDictionary(text.data(), uint32_t(text.size()), built);
        ASSERT_EQ(built, HyphenBuild::kBuilt);
        ASSERT_NE(ours, nullptr);
        HyphenDict* reference = loadByLibhyphen(text);
        ASSERT_NE(reference, nullptr);
        expectSameSettings(ours, reference, "patterns");
        std::vector<std::string> words = wordsOfPatterns(text);
        EXPECT_GT(words.size(), 3000u);
        size_t broken = 0;
        for (const std::string& word : words) {
            std::string marks = marksOf(ours, word);
            ASSERT_EQ(marks, marksOf(reference, word)) << word;
            // Marks are ASCII digits whose low bit is the digit's own, so an odd digit, a break,
            // adds one.
            for (char m : marks) broken += m & 1;
        }
        EXPECT_GT(broken, words.size() / 4) << "the marks of a dictionary that matches nothing agree too";
        releaseHyphenDictionary(ours);
        hnj_hyphen_free(reference);
    }
}

TEST(HyphenDictionary, EveryKindOfLineAsLibhyphensLoader) {
    // Grows by three bytes a turn to exactly 150, one unbroken pattern with a digit in every
    // group.
    std::string longLine = "a1b";
    while (longLine.size() < 150) longLine += "c1d";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"one level, its minimums", "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\nab1c\n.ab2\nb1c\nbc4d\nd1a\n"},
        {"two levels, no-hyphen entries, compound minimums",
         "ISO8859-1\nCOMPOUNDLEFTHYPHENMIN 3\nCOMPOUNDRIGHTHYPHENMIN 2\nNOHYPHEN -,',x\n1-1\n1x1\nNEXTLEVEL\n"
         "LEFTHYPHENMIN 2\na1b\nb1a\nc1d\nNOHYPHEN ab\n"},
        {"a third level is not read", "UTF-8\nNEXTLEVEL\na1b\nNEXTLEVEL\nb1c\n"},
        {"the last of a pattern given twice holds, a longer one hides the shorter at its end",
         "UTF-8\na1b\na3b\nb1c\nabc\nc1d\ncd2\n"},
        {"comments", "KOI8-R\n% a1b\n# b1c\nc1d\n%\nd1a\n"},
        {"CR LF line ends", "UTF-8\r\nLEFTHYPHENMIN 2\r\nNOHYPHEN x,y\r\nab1c\r\nc1d\r\n"},
        {"a line longer than the loader's buffer", "UTF-8\n" + longLine + "\nd1a\n"},
        {"no line end at the end", "UTF-8\nb1c\nab1c"},
        {"text after a pattern, a line of spaces", "UTF-8\na1b c1d\n   \nc1d\n"},
        {"8-bit letters", "ISO8859-1\n\xE4"
                          "1b\nb1\xF6\n\xF6\xE4"
                          "3\n"},
        {"the character set alone", "UTF-8\n"},
        {"nothing", ""},
    };
    // Built from the letters of the cases above, with "-" and "'" for the no-hyphen entries. The
    // 8-bit literals are split because "b" is a hex digit and would be read as part of the escape
    // before it.
    const char* const words[] = {"abcd",
                                 "abcdabcd",
                                 "xabcdx",
                                 "bcabca",
                                 "ab-cd",
                                 "ab'cd",
                                 "dabcdabc",
                                 "abxcd",
                                 "aabbccddaa",
                                 "cdcdcd",
                                 "ab",
                                 "\xE4"
                                 "b\xF6\xE4"
                                 "b",
                                 "b\xF6\xE4\xE4"
                                 "b"};
    for (const Case& c : cases) {
        HyphenBuild built = HyphenBuild::kOutOfMemory;
        HyphenDict* ours = buildHyphenDictionary(c.text.data(), uint32_t(c.text.size()), built);
        ASSERT_EQ(built, HyphenBuild::kBuilt) << c.what;
        HyphenDict* reference = loadByLibhyphen(c.text);
        expectSameSettings(ours, reference, c.what);
        for (const char* word : words) {
            // A lone 0xE4 before an ASCII letter is malformed UTF-8; both 8-bit words hold one, so
            // this test finds them.
            bool eightBit = std::strchr(word, '\xE4') != nullptr;
            if (eightBit && ours->utf8) continue;  // not a word of its character set
            EXPECT_EQ(marksOf(ours, word), marksOf(reference, word)) << c.what << ": " << word;
        }
        releaseHyphenDictionary(ours);
        hnj_hyphen_free(reference);
    }
}

TEST(HyphenDictionary, PatternsThatChangeLettersAreLeftToLibhyphen) {
    const std::string text = "ISO8859-1\nab1c\nf1f/ff=f,1,2\n";
    // Starts as the opposite of the expected answer, so the builder must write its refusal as well
    // as return null.
    HyphenBuild built = HyphenBuild::kBuilt;
    EXPECT_EQ(buildHyphenDictionary(text.data(), uint32_t(text.size()), built), nullptr);
    EXPECT_EQ(built, HyphenBuild::kNeedsLibhyphen);
    // A comment with a slash in it is no such pattern.
    const std::string comment = "ISO8859-1\n# au/eu\nab1c\n";
    HyphenDict* ours = buildHyphenDictionary(comment.data(), uint32_t(comment.size()), built);
    EXPECT_EQ(built, HyphenBuild::kBuilt);
    // The 1 of "ab1c" stands between b and c, so the mark falls on the second letter, which leaves
    // two letters on each side.
    EXPECT_EQ(marksOf(ours, "abcd"), "0100");
    releaseHyphenDictionary(ours);
}

}  // namespace
