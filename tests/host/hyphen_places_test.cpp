// The places inside a word where the breaker may hyphenate, and the language of a paragraph.
#include <gtest/gtest.h>

#include <string>

#include "view/hyphen_places.h"

namespace {

// UTF-8 to UTF-16, for the BMP characters the cases use.
std::u16string units(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        auto c = static_cast<uint8_t>(utf8[i]);
        if (c < 0x80) {
            out += char16_t(c);
            i += 1;
        } else if (c < 0xE0) {
            out += char16_t(((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
            i += 2;
        } else {
            out += char16_t(((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F));
            i += 3;
        }
    }
    return out;
}

// The word with "=" at each place, in UTF-8 again (the soft hyphen written as "~").
std::string placed(Hyphenator& hyphenator, HyphenLanguage language, const std::string& word) {
    std::u16string text = u"<" + units(word) + u">";  // the word inside other text
    uint32_t places[kLongestHyphenatedWord + 1];
    uint32_t count = hyphenPlaces(hyphenator, language, text.data(), 1, uint32_t(text.size() - 1), places);
    std::u16string out;
    uint32_t next = 0;
    for (uint32_t i = 1; i + 1 < text.size(); ++i) {
        out += text[i] == kSoftHyphen ? u'~' : text[i];
        if (next < count && places[next] == i + 1) {
            out += u'=';
            ++next;
        }
    }
    EXPECT_EQ(next, count) << word << ": places out of order or outside the word";
    std::string utf8;
    for (char16_t c : out) {
        if (c < 0x80) {
            utf8 += char(c);
        } else if (c < 0x800) {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        } else {
            utf8 += char(0xE0 | (c >> 12));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

TEST(HyphenPlaces, Rules) {
    struct Case {
        HyphenLanguage language;
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        {kEnglish, "hyphenation", "hy=phen=ation"},
        {kEnglish, "(hyphenation),", "(hy=phen=ation),"},  // punctuation stays with the word
        {kEnglish, "Hyphenation", "Hy=phen=ation"},        // a capital first letter is no obstacle
        {kEnglish, "HYPHENATION", "HYPHENATION"},          // capitals only: never
        {kEnglish, "hyphenation2", "hyphenation2"},        // a digit: never
        {kEnglish, "2hyphenation", "2hyphenation"},
        {kEnglish, "hyphenation-hyphenation", "hy=phen=ation-hy=phen=ation"},  // each part on its own
        {kEnglish, "hyphen's", "hyphen's"},                                    // an apostrophe inside: never
        {kEnglish, "www.hyphenation.org", "www.hyphenation.org"},
        {kEnglish, "cat", "cat"},
        // Soft hyphens are places of their own, after the soft hyphen, with two letters each side;
        // one that the patterns agree with is one place.
        {kEnglish,
         "ab\xC2\xAD"
         "cdef",
         "ab~=cdef"},
        {kEnglish,
         "a\xC2\xAD"
         "bcdef",
         "a~bcdef"},
        {kEnglish,
         "abcd\xC2\xAD"
         "e",
         "abcd~e"},
        {kEnglish,
         "hy\xC2\xADphen\xC2\xAD"
         "ation",
         "hy~=phen~=ation"},
        {kEnglish,
         "hyp\xC2\xAD"
         "henation",
         "hy=p~=hen=ation"},
        {kRussian, "\xD0\xBF\xD0\xB5\xD1\x80\xD0\xB5\xD0\xBD\xD0\xBE\xD1\x81",  // перенос
         "\xD0\xBF\xD0\xB5=\xD1\x80\xD0\xB5=\xD0\xBD\xD0\xBE\xD1\x81"},
        {kRussian, "\xC2\xAB\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB5\xD0\xBD\xD0\xBE\xD1\x81\xC2\xBB!",  // «Перенос»!
         "\xC2\xAB\xD0\x9F\xD0\xB5=\xD1\x80\xD0\xB5=\xD0\xBD\xD0\xBE\xD1\x81\xC2\xBB!"},
        {kRussian, "\xD0\x9F\xD0\x95\xD0\xA0\xD0\x95\xD0\x9D\xD0\x9E\xD0\xA1",  // ПЕРЕНОС
         "\xD0\x9F\xD0\x95\xD0\xA0\xD0\x95\xD0\x9D\xD0\x9E\xD0\xA1"},
        {kNoHyphenation, "hyphenation", "hyphenation"},
    };
    Hyphenator hyphenator = {};
    for (const Case& c : cases) EXPECT_EQ(placed(hyphenator, c.language, c.word), c.expected) << c.word;
    // A word longer than the patterns take gets no places, whatever its length.
    std::string longWord(3 * kLongestHyphenatedWord, 'a');
    EXPECT_EQ(placed(hyphenator, kEnglish, longWord), longWord);
    releaseHyphenator(hyphenator);
}

TEST(HyphenPlaces, WordLanguage) {
    struct Case {
        HyphenLanguage declared;
        char16_t letter;
        bool ukrainianParagraph;
        HyphenLanguage language;
    };
    const Case cases[] = {
        {kNoHyphenation, 0x43E, false, kRussian},  // o
        {kNoHyphenation, 0x41E, true, kUkrainian},
        {kRussian, 0x43E, true, kRussian},  // the book says Russian
        {kUkrainian, 0x43E, false, kUkrainian},
        {kEnglish, 0x43E, false, kRussian},  // an English book's Russian word
        {kNoHyphenation, u't', false, kEnglish},
        {kGerman, u'W', false, kGerman},
        {kRussian, u't', false, kEnglish},  // a Russian book's English word
        {kFrench, 0xE9, false, kFrench},    // e acute
        {kUkrainian, 0xE9, true, kEnglish},
        {kRussian, u'1', false, kNoHyphenation},
        {kNoHyphenation, 0x3B1, false, kNoHyphenation},  // alpha: no patterns here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wordLanguage(c.declared, c.letter, c.ukrainianParagraph), c.language)
            << int(c.declared) << " " << int(c.letter);
    }
    struct Paragraph {
        const char16_t* text;
        bool ukrainian;
    };
    const Paragraph paragraphs[] = {
        {u"Їжак і кіт", true}, {u"Она открыла", false}, {u"ґанок", true}, {u"ЄВРОПА", true},
        {u"", false},          {u"The whale", false},
    };
    for (const Paragraph& p : paragraphs) {
        std::u16string text = p.text;
        EXPECT_EQ(holdsUkrainianLetters(text.data(), uint32_t(text.size())), p.ukrainian);
    }
}

}  // namespace
