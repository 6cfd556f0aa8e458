#include "import/codepages.h"
#include "import/cp1251.h"
#include "import/entities.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The Windows-1251 byte that glibc's iconv gives for one byte of `from`, or -1 when Windows-1251 has
// no such character.
int iconvByte(const char* from, uint8_t byte) {
    iconv_t cd = iconv_open("CP1251", from);
    EXPECT_NE(cd, iconv_t(-1)) << from;
    if (cd == iconv_t(-1)) return -2;
    char in[1] = {char(byte)}, out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || outPtr - out != 1) return -1;
    return uint8_t(out[0]);
}

// The look-alike rows: Windows-1251 byte, then the file bytes that become it.
using LookAlikes = std::map<uint8_t, std::vector<uint8_t>>;

void checkAgainstIconv(const char* from, const CodePageTable& table, const LookAlikes& lookAlikes,
                       const std::map<uint8_t, uint8_t>& overrides) {
    std::map<uint8_t, uint8_t> lookAlikeOf;
    for (const auto& row : lookAlikes) {
        for (uint8_t b : row.second) lookAlikeOf[b] = row.first;
    }
    for (int b = 0; b < 256; ++b) {
        int reference = iconvByte(from, uint8_t(b));
        if (b < 0x80) {
            EXPECT_EQ(table.byte[b], b);
        } else if (overrides.count(uint8_t(b))) {
            EXPECT_EQ(table.byte[b], overrides.at(uint8_t(b))) << from << " " << std::hex << b;
        } else if (lookAlikeOf.count(uint8_t(b))) {
            EXPECT_EQ(reference, -1) << from << " byte " << std::hex << b << " has a real character";
            EXPECT_EQ(table.byte[b], lookAlikeOf[uint8_t(b)]) << from << " " << std::hex << b;
        } else {
            EXPECT_EQ(int(table.byte[b]), reference) << from << " " << std::hex << b;
        }
    }
}

TEST(CodePageTables, Cp866MatchesIconvBesideTheLookAlikes) {
    const LookAlikes lookAlikes = {
        {0xA6, {0xB3, 0xB5, 0xB6, 0xB9, 0xBA, 0xC6, 0xC7, 0xCA, 0xCC, 0xCF, 0xD0, 0xDD, 0xDE, 0xFE}},
        {0x2D, {0xB0, 0xB1, 0xB2, 0xBC, 0xBD, 0xBE, 0xC4, 0xD5, 0xD9, 0xDA, 0xDB, 0xDC, 0xDF}},
        {0x2B, {0xB4, 0xC1, 0xC3, 0xC5, 0xCE, 0xD7, 0xD8}},
        {0xAC, {0xB7, 0xB8, 0xBB, 0xBF}},
        {0x4C, {0xC0, 0xC8, 0xD3, 0xD4}},
        {0x54, {0xC2, 0xCB, 0xD1, 0xD2}},
        {0xE3, {0xC9, 0xD6}},
        {0x3D, {0xCD}},
        {0x95, {0xF9}},
        {0x76, {0xFB}},
    };
    checkAgainstIconv("CP866", kAsciiTo1251, lookAlikes, {});
}

TEST(CodePageTables, Koi8rMatchesIconvBesideTheLookAlikes) {
    const LookAlikes lookAlikes = {
        {0xA6, {0x81, 0x8E, 0x8F, 0x94, 0xA1, 0xAF, 0xB0, 0xB1, 0xB2, 0xB4, 0xB5, 0xB9, 0xBA, 0xBB}},
        {0x2D, {0x80, 0x82, 0x85, 0x8B, 0x8C, 0x8D, 0x90, 0x91, 0x92, 0xA2, 0xAC, 0xAD, 0xAE}},
        {0x2B, {0x86, 0x87, 0x89, 0x8A, 0xBC, 0xBD, 0xBE}},
        {0x3F, {0x93, 0x97, 0x98, 0x99, 0x9B, 0x9D, 0x9F}},
        {0xAC, {0x83, 0xA6, 0xA7, 0xA8}},
        {0x4C, {0x84, 0xA9, 0xAA, 0xAB}},
        {0x54, {0x88, 0xB6, 0xB7, 0xB8}},
        {0xE3, {0xA4, 0xA5}},
        {0x95, {0x95}},
        {0x76, {0x96}},
        {0x3D, {0xA0}},
    };
    // The no-break space of KOI8-R becomes a plain space, though Windows-1251 has one (A0).
    EXPECT_EQ(iconvByte("KOI8-R", 0x9A), 0xA0);
    checkAgainstIconv("KOI8-R", kKoi8rTo1251, lookAlikes, {{0x9A, 0x20}});
}

std::string display(std::string text, int32_t encoding, uint8_t format = TXT) {
    uint32_t n =
        convertToDisplay(reinterpret_cast<uint8_t*>(&text[0]), uint32_t(text.size()), encoding, format);
    text.resize(n);
    return text;
}

struct DisplayCase {
    const char* name;
    std::string input;
    int32_t encoding;
    uint8_t format;
    std::string output;
};

TEST(ConvertToDisplay, Cases) {
    const DisplayCase cases[] = {
        {"ANSI unchanged", "\xCF\xF0\xE8\xE2\xE5\xF2 \x85", ANSI, TXT, "\xCF\xF0\xE8\xE2\xE5\xF2 \x85"},
        {"ANSI entity in plain text", "a &amp; b", ANSI, TXT, "a & b"},
        {"ANSI entity in RTF", "&laquo;x&raquo;", ANSI, RTF, "\xABx\xBB"},
        {"ASCII letters", "\x8F\xE0\xA8\xA2\xA5\xE2", ASCII, TXT, "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"ASCII frame", "\xC9\xCD\xBB\xBA\xC8\xCD\xBC", ASCII, TXT, "\xE3=\xAC\xA6L=-"},
        {"ASCII entity byte skips the table", "&#1040;\x80", ASCII, TXT, "\xC0\xC0"},
        {"ASCII lone ampersand", "a & b &", ASCII, TXT, "a & b &"},
        {"KOI8R letters", "\xF0\xD2\xC9\xD7\xC5\xD4", KOI8R, TXT, "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"KOI8R no-break space",
         "a\x9A"
         "b",
         KOI8R, TXT, "a b"},
        {"KOI8R entity", "&mdash;&#8230;", KOI8R, FB2, "\x97\x85"},
        {"UTF8 Russian", u8"Привет, мир", UTF8, TXT, "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0"},
        {"UTF8 signs", u8"«№ – €»", UTF8, HTML, "\xAB\xB9 \x96 \x88\xBB"},
        {"UTF8 lacking character", u8"a\u4E2Db", UTF8, TXT, "a?b"},
        {"UTF8 accented letters as their plain ones", u8"caf\u00E9 \u00C0 \u0151\u00F1\u00E7\u00FC", UTF8,
         TXT, "cafe A oncu"},
        {"UTF8 byte order mark", "\xEF\xBB\xBFx", UTF8, TXT, "?x"},
        // F0 9F 98 is U+07D8 ("?"); then 80 and "z" read as a two-byte form: U+003A.
        {"UTF8 four-byte form read as three bytes", "\xF0\x9F\x98\x80z", UTF8, TXT, "?:"},
        {"UTF8 no validation",
         "\xD0"
         "A",
         UTF8, TXT, "\xA8"},  // (0x10 << 6) | 0x01 = U+0401
        {"UTF8 cut-off two-byte form", "ab\xD0", UTF8, TXT, "ab\xD0"},
        {"UTF8 cut-off three-byte form", "ab\xE2\x80", UTF8, TXT, "ab\xE2\x80"},
        {"UTF8 entity in plain text stays", "&amp;", UTF8, TXT, "&amp;"},
        {"UTF8 entity in RTF stays", "&amp;", UTF8, RTF, "&amp;"},
        {"UTF8 entity in FB2", "&amp;&nbsp;", UTF8, FB2, "&\xA0"},
        {"UTF8 entity in HTML", u8"&lt;б&gt;", UTF8, HTML, "<\xE1>"},
        {"unknown encoding unchanged", "&amp;\x80", 7, TXT, "&amp;\x80"},
        {"no encoding unchanged", "&amp;\x80", EncodingNone, HTML, "&amp;\x80"},
    };
    for (const DisplayCase& c : cases) EXPECT_EQ(display(c.input, c.encoding, c.format), c.output) << c.name;
}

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

// The eight-byte shortcuts of the real routine must give the bytes of the conversion form by form.
TEST(ConvertToDisplay, MatchesAStepByStepDecoderOnRandomText) {
    // Pieces that make Russian words, ASCII, cut and odd forms and entities in every mix.
    const char* const pieces[] = {
        u8"\u043f",     u8"\u0401",         "a",    " ",    "&amp;", "&nbsp;", "&#1072;", "&",
        "\xE2\x80\x94", "\xF0\x9F\x98\x80", "\xD0", "\x80", "\xBF",  "\xC3",   "\r\n",    "<p>"};
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        int count = int(seed % 40);
        for (int k = 0; k < count; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += pieces[(seed >> 16) % (sizeof pieces / sizeof *pieces)];
        }
        seed = seed * 1103515245u + 12345u;
        for (uint8_t format : {uint8_t(TXT), uint8_t(FB2)}) {
            ASSERT_EQ(display(text, UTF8, format), plainUtf8(text, format == FB2)) << round;
        }
        std::string koi = display(text, KOI8R, TXT), ansi = display(text, ANSI, TXT);
        ASSERT_EQ(koi.size(), ansi.size());
        for (size_t i = 0; i < koi.size(); ++i) {
            // Entities give the same byte in both; every other byte is the table's.
            ASSERT_TRUE(koi[i] == char(kKoi8rTo1251.byte[uint8_t(ansi[i])]) || koi[i] == ansi[i]) << round;
        }
    }
}

}  // namespace
