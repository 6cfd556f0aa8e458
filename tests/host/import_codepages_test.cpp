#include "import/codepages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

Encoding guess(const std::string& s) {
    return guessEncoding(reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size()));
}

// The same Russian sentence in each code page.
const char* const kRussian1251 =
    "\xCE\xED\xE0 \xEE\xF2\xEA\xF0\xFB\xEB\xE0 \xEE\xEA\xED\xEE \xE8 \xF3\xE2\xE8\xE4\xE5\xEB\xE0 "
    "\xF1\xE0\xE4, \xE0 \xE7\xE0 \xED\xE8\xEC \xE1\xE5\xEB\xFB\xE5 \xE3\xEE\xF0\xFB.";

std::string recode(const std::string& text, const char* to) {
    iconv_t cd = iconv_open(to, "CP1251");
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    char* o = &out[0];
    size_t inLeft = text.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// A UTF-8 text in another code page, by iconv.
std::string recodeFromUtf8(const std::string& text, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    char* o = &out[0];
    size_t inLeft = text.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

TEST(GuessEncoding, Cases) {
    struct Case {
        const char* name;
        std::string text;
        Encoding encoding;
    };
    const Case cases[] = {
        {"Windows-1251", kRussian1251, ANSI},
        {"code page 866", recode(kRussian1251, "CP866"), ASCII},
        {"KOI8-R", recode(kRussian1251, "KOI8-R"), KOI8R},
        {"UTF-8", recode(kRussian1251, "UTF-8"), UTF8},
        {"no upper-half byte ranks 80 first", "plain ASCII text", ASCII},
        {"empty text is no UTF-8", "", ASCII},
        {"one two-byte letter", u8"я", UTF8},
        {"a two-letter word", u8"да", UTF8},
        {"a three-letter word has no run of four, but is well-formed", u8"мир", UTF8},
        {"a four-letter word", u8"миры", UTF8},
        {"a two-letter word in a long ASCII text", std::string(100, 'a') + u8"да", UTF8},
        {"one letter in a long ASCII text", std::string(1000, 'a') + u8"é", UTF8},
        {"three letters in a long ASCII text", std::string(100, 'a') + u8"мир", UTF8},
        {"pairs without runs of four, well-formed", u8"а б в г д е ж з и к л м н о п р", UTF8},
    };
    for (const Case& c : cases) EXPECT_EQ(guess(c.text), c.encoding) << c.name;
}

// An English UTF-8 text whose only characters above 7F are typographic quotes, dashes and the
// ellipsis fails the two-byte test (they are three-byte forms) but is well-formed: UTF8. A flaw of
// any kind leaves it to the ranking, which takes 80 (the trail byte of every such form, and a vowel
// of code page 866) for ASCII.
TEST(GuessEncoding, WellFormedUtf8) {
    const std::string english = std::string(u8"\u201CIt\u2019s late,\u201D she said \u2014 and left\u2026 ") +
                                std::string(300, 'x') + ". ";
    struct Case {
        const char* name;
        std::string text;
        Encoding encoding;
    };
    const Case cases[] = {
        {"typographic punctuation", english, UTF8},
        {"three forms are enough", std::string(u8"\u2014a\u2014b\u2014") + std::string(400, 'c'), UTF8},
        {"two are enough", std::string(u8"\u2014a\u2014") + std::string(400, 'c'), UTF8},
        {"one is enough", std::string(u8"caf\u00E9 ") + std::string(1000, 'c'), UTF8},
        {"none is not", std::string(1000, 'c'), ASCII},
        {"two-, three- and four-byte forms",
         std::string(u8"caf\u00E9 \u2014 \U0001F600 ") + std::string(50, 'x'), UTF8},
        {"a form cut off by the end", english + "\xE2\x80", UTF8},
        {"a lead byte alone at the end", english + "\xE2", UTF8},
        {"a form cut off in the middle", english + "\xE2\x80" + "x", ASCII},
        {"a stray continuation byte", english + "\x80", ASCII},
        {"an overlong two-byte form", english + "\xC0\xAF", ASCII},
        {"an overlong two-byte form with C1", english + "\xC1\xBF", ASCII},
        {"an overlong three-byte form", english + "\xE0\x80\xAF", ASCII},
        {"an overlong four-byte form", english + "\xF0\x8F\xBF\xBF", ASCII},
        {"a surrogate", english + "\xED\xA0\x80", ASCII},
        {"a low surrogate", english + "\xED\xBF\xBF", ASCII},
        {"beyond U+10FFFF", english + "\xF4\x90\x80\x80", ASCII},
        {"a lead byte F5", english + "\xF5\x80\x80\x80", ASCII},
        {"a bad byte after a good start", english + "\xE2\x80\x41", ASCII},
        {"the last character below surrogates", english + "\xED\x9F\xBF", UTF8},
        {"the last character of all", english + "\xF4\x8F\xBF\xBF", UTF8},
    };
    for (const Case& c : cases) EXPECT_EQ(guess(c.text), c.encoding) << c.name;
}

// The Russian word forms whose code page 866 bytes are well-formed UTF-8: a letter from "р" to "я"
// (E0-EF, which lead a three-byte form) before two from "а" to "п" (A0-AF, which continue one), and so
// on. These are the 44 most frequent in the corpus's Russian texts. Each is UTF-8 when it is all the
// text holds; a real text made of them and other words stays code page 866.
TEST(GuessEncoding, Cp866WordsThatAreWellFormedUtf8) {
    const char* const words[] = {
        u8"только", u8"так",    u8"чем",    u8"том",    u8"уже",    u8"раз",    u8"список", u8"сборки",
        u8"сам",    u8"тем",    u8"списка", u8"способ", u8"там",    u8"совсем", u8"раб",    u8"ума",
        u8"скорее", u8"рай",    u8"сан",    u8"шаг",    u8"списке", u8"той",    u8"секции", u8"сильно",
        u8"списки", u8"сборка", u8"самыми", u8"цветок", u8"сперва", u8"сад",    u8"сильна", u8"хозяин",
        u8"сборке", u8"тип",    u8"щелчка", u8"сна",    u8"цветов", u8"шеи",    u8"сгорел", u8"умерли",
        u8"скачки", u8"целыми", u8"сне",    u8"фон"};
    static_assert(sizeof words / sizeof words[0] == 44, "the table");
    const std::string sentence = recode(kRussian1251, "CP866");
    std::string text, alone;
    for (const char* word : words) {
        std::string bytes = recode(recodeFromUtf8(word, "CP1251"), "CP866");
        uint32_t forms = 0;
        EXPECT_TRUE(
            isWellFormedUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), forms) &&
            forms >= 1)
            << word;
        EXPECT_EQ(guess(bytes), UTF8) << word;
        EXPECT_EQ(guess(sentence + " " + bytes + " " + sentence), ASCII) << word;
        text += bytes + ", " + sentence + " ";
        alone += bytes + " ";
    }
    EXPECT_EQ(guess(text), ASCII);
    EXPECT_EQ(guess(alone), UTF8) << "nothing but such words is well-formed UTF-8";
}

TEST(GuessEncoding, RankingTiesGoToTheSmallerByteAndTheEarlierEncoding) {
    // E0 (ANSI a, and a KOI8-R letter that is no vowel there) and 80 (code page 866 A) once each, with
    // C1 (KOI8-R a): three bytes with one hit each for ANSI, ASCII and KOI8R; ANSI wins the tie.
    EXPECT_EQ(guess("\xE0\x80\xC1"), ANSI);
    // Five ranked bytes: 80 A0 then the zero-count 81 82 83; two code page 866 vowels win.
    EXPECT_EQ(guess("\x80\x80\xA0\xA0\xC0"), ASCII);
}

}  // namespace
