/*
 * Checks the conversion of a document's raw bytes to the UTF-16 units shown on screen, from the
 * single-byte tables and the entity lookup up to makeDisplayText, which also takes over the raw
 * block. Expected results come from literals and from two independent references: glibc's iconv
 * for the tables, and plainWalk for random mixes and translated offsets. The later tests run
 * loadDocument first and hand the encoding and format it leaves in DocumentState to
 * convertToDisplay. Throughout, output buffers are sized on the rule that a conversion gives no
 * more units than it read bytes.
 */
#include "import/display_conversion.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "import/display_text.h"
#include "import/entities.h"
#include "import/load_document.h"
#include "import/loader.h"
#include "settings/document_types.h"
#include "test_support.h"

namespace {

// One unit per raw byte is room enough: a single byte gives one unit, a four-byte UTF-8 form gives
// two, and an entity shrinks. The count is checked against that bound before the string is cut to
// it.
std::u16string display(const std::string& raw, int32_t encoding, uint8_t format = TXT) {
    std::u16string out(raw.size() + 1, u'\0');
    uint32_t n = convertToDisplay(reinterpret_cast<const uint8_t*>(raw.data()), uint32_t(raw.size()),
                                  encoding, format, &out[0]);
    EXPECT_LE(n, raw.size());
    out.resize(n);
    return out;
}

// The character glibc's iconv gives for one byte of `from`, or -1 when the code page has none there.
int32_t iconvCharacter(const char* from, uint8_t byte) {
    // UTF-32LE names its byte order, so iconv writes no byte order mark and one character is
    // exactly four bytes. With plain UTF-32 a mark would come first and the length test below
    // would turn every byte down.
    iconv_t cd = iconv_open("UTF-32LE", from);
    EXPECT_NE(cd, iconv_t(-1)) << from;
    // Without a converter there is nothing to close. The -2 tells this apart from an unassigned
    // byte, though MatchIconv treats any negative value as U+FFFD and relies on the expectation
    // above to report it.
    if (cd == iconv_t(-1)) return -2;
    char in[1] = {char(byte)}, out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || outPtr - out != 4) return -1;
    // Three bytes hold any character, as the last one is U+10FFFF; the fourth byte of the
    // little-endian form is zero.
    return int32_t(uint8_t(out[0]) | uint8_t(out[1]) << 8 | uint8_t(out[2]) << 16);
}

// Every byte of each table is the character iconv reads there; a byte the code page leaves unassigned
// is U+FFFD, the zero byte a space. No look-alikes: box drawing stays box drawing.
TEST(DisplayTables, MatchIconv) {
    struct Case {
        int32_t encoding;
        const char* name;
    };
    for (const Case& c : {Case{ANSI, "CP1251"}, Case{ASCII, "CP866"}, Case{KOI8R, "KOI8-R"}}) {
        const DisplayTable& table = displayTable(c.encoding);
        EXPECT_EQ(table.unit[0], u' ') << c.name;
        // Starts at 1 because the table differs from iconv on purpose at zero, where it holds a
        // space; that entry is checked by itself above.
        for (int b = 1; b < 256; ++b) {
            int32_t reference = iconvCharacter(c.name, uint8_t(b));
            EXPECT_EQ(int32_t(table.unit[b]), reference < 0 ? 0xFFFD : reference)
                << c.name << " " << std::hex << b;
        }
    }
    EXPECT_EQ(displayTable(KOI8R).unit[0x9A], 0xA0) << "KOI8-R's no-break space is one";
    EXPECT_EQ(displayTable(ASCII).unit[0xC9], 0x2554) << "a frame corner of code page 866";
    EXPECT_EQ(displayTable(7).unit[0xC0], 0x410) << "an unknown encoding reads as Windows-1251";
}

struct DisplayCase {
    const char* name;
    // A std::string and not a char pointer, so that a case can hold zero bytes by giving its
    // length, as in std::string("a\0b", 3).
    std::string raw;
    int32_t encoding;
    uint8_t format;
    std::u16string expected;
};

TEST(ConvertToUtf16Display, Cases) {
    // When a UTF-8 form fails, its bytes are read one at a time and not dropped together. In E2 80
    // 7A the lead E2 wants two continuation bytes and 7A is none, so E2 becomes в, 80 becomes Ђ
    // and z stays. F4 90 80 80 would be 110000 hex, past the last character, and gives four units.
    // In D0 90 D0 91 C1 81 D0 92 only the overlong C1 81 falls back, to БЃ, and the pairs around
    // it still decode.
    const DisplayCase cases[] = {
        {"ANSI letters and signs", "\xCF\xF0\xE8\xE2\xE5\xF2 \x85\xB9\x88", ANSI, TXT, u"Привет …№€"},
        {"ANSI unassigned byte", "a\x98", ANSI, TXT, u"a\uFFFD"},
        {"ANSI zero", std::string("a\0b", 3), ANSI, TXT, u"a b"},
        {"ASCII letters and frame", "\x8F\xE0\xA8\xA2\xA5\xE2 \xC9\xCD\xBB", ASCII, TXT, u"Привет ╔═╗"},
        {"ASCII zero", std::string("\0", 1), ASCII, TXT, u" "},
        {"KOI8R letters", "\xF0\xD2\xC9\xD7\xC5\xD4\x9A\xA3", KOI8R, TXT, u"Привет\u00A0ё"},
        {"KOI8R zero", std::string("x\0", 2), KOI8R, TXT, u"x "},
        {"UTF8 Russian", u8"Привет, мир", UTF8, TXT, u"Привет, мир"},
        {"UTF8 accents and stress marks", u8"café Zürich ча\u0301сть", UTF8, TXT, u"café Zürich ча\u0301сть"},
        {"UTF8 Chinese and Greek", u8"中文 αβγ", UTF8, TXT, u"中文 αβγ"},
        {"UTF8 four-byte form as a surrogate pair", "\xF0\x9F\x98\x80z", UTF8, TXT, u"\U0001F600z"},
        {"UTF8 last characters", "\xED\x9F\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", UTF8, TXT,
         u"\uD7FF\uFFFF\U0010FFFF"},
        {"UTF8 zero", std::string("ab\0cdefghijkl\0", 14), UTF8, TXT, u"ab cdefghijkl "},
        // Every byte that starts no well-formed form is its Windows-1251 character.
        {"UTF8 Windows-1251 passage", "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", UTF8, TXT, u"Привет мир"},
        {"UTF8 stray continuation bytes", "a\x80\xBF", UTF8, TXT, u"aЂї"},
        {"UTF8 overlong two-byte forms", "\xC0\xAF\xC1\xBF", UTF8, TXT, u"АЇБї"},
        {"UTF8 overlong three-byte form", "\xE0\x80\xAF", UTF8, TXT, u"аЂЇ"},
        {"UTF8 surrogate", "\xED\xA0\x80", UTF8, TXT, u"н\u00A0Ђ"},
        {"UTF8 beyond U+10FFFF", "\xF4\x90\x80\x80", UTF8, TXT, u"фђЂЂ"},
        {"UTF8 lead F5", "\xF5\x80", UTF8, TXT, u"хЂ"},
        {"UTF8 cut-off forms at the end", "ab\xD0", UTF8, TXT, u"abР"},
        {"UTF8 cut-off three-byte form", "ab\xE2\x80", UTF8, TXT, u"abвЂ"},
        {"UTF8 cut-off form in the middle", "\xE2\x80z", UTF8, TXT, u"вЂz"},
        {"UTF8 unassigned byte of Windows-1251", "\x98", UTF8, TXT, u"\uFFFD"},
        {"UTF8 a letter pair after ASCII in one word", u8"abcdef жж", UTF8, TXT, u"abcdef жж"},
        {"UTF8 pairs then an overlong one", "\xD0\x90\xD0\x91\xC1\x81\xD0\x92", UTF8, TXT, u"АББЃВ"},
        // Entities: in every single-byte encoding and format, in UTF-8 only in HTML and FB2.
        {"ANSI entity in plain text", "a &amp; b", ANSI, TXT, u"a & b"},
        {"ANSI entity in RTF", "&laquo;x&raquo;", ANSI, RTF, u"«x»"},
        {"ASCII entity skips the table", "&#1040;\x80", ASCII, TXT, u"АА"},
        {"KOI8R entities", "&mdash;&#8230;", KOI8R, FB2, u"—…"},
        {"UTF8 entity in plain text stays", "&amp;", UTF8, TXT, u"&amp;"},
        {"UTF8 entity in RTF stays", "&amp;", UTF8, RTF, u"&amp;"},
        {"UTF8 entities in FB2", "&amp;&nbsp;", UTF8, FB2, u"&\u00A0"},
        {"UTF8 entities in HTML", u8"&lt;б&gt;&eacute;", UTF8, HTML, u"<б>é"},
        {"no encoding reads as Windows-1251", "&amp;\xC0", EncodingNone, HTML, u"&А"},
        {"an unknown encoding reads as Windows-1251", "&amp;\x80", 7, TXT, u"&Ђ"},
        {"UTF8 byte order mark inside the text", "\xEF\xBB\xBFx", UTF8, TXT, u"\uFEFFx"},
    };
    for (const DisplayCase& c : cases) {
        std::u16string got = display(c.raw, c.encoding, c.format);
        EXPECT_EQ(got, c.expected) << c.name << ": " << utf8Of(got);
    }
}

TEST(ConvertToUtf16Display, Entities) {
    struct Case {
        const char* raw;
        std::u16string expected;
    };
    // Case is ignored for some names and kept for others: &LT; and &Reg; match, but &AGRAVE; and
    // &NBSP; stay as written, and &Agrave; and &agrave; are two different characters. Numbers 80
    // to 9F hex go through Windows-1252, so &#128; is the euro sign, while 81 hex has no character
    // there and stays U+0081. A return and a line feed written as references give two spaces, not
    // a line break.
    const Case cases[] = {
        {"&Amp;&AMP;&quot;&LT;&gT;", u"&&\"<>"},
        {"&trade;&TRADE;&copy;&Reg;", u"™™©®"},
        // The ISO names are their Latin-1 characters, not the Windows-1251 letters of those bytes.
        {"&Agrave;&agrave;&eacute;&THORN;&thorn;&yuml;&szlig;", u"ÀàéÞþÿß"},
        {"&AGRAVE;&NBSP;", u"&AGRAVE;&NBSP;"},
        {"&nbsp;&sup1;&pound;&frac12;&iquest;", u"\u00A0¹£½¿"},
        {"&sbquo;&bdquo;&lsquo;&rsquo;&ldquo;&rdquo;&ndash;&mdash;", u"‚„‘’“”–—"},
        // Decimal and hexadecimal references of any character.
        {"&#1072;&#x430;&#X430;&#x0430;&#01072;", u"ааааа"},
        {"&#163;&#xA3;&#x2015;&#8364;&#10230;&#65;", u"££―€⟶A"},
        {"&#20013;&#x4E2D;", u"中中"},
        {"&#128512;&#x1F600;&#x10FFFF;", u"\U0001F600\U0001F600\U0010FFFF"},
        // As HTML reads them: 80-9F through Windows-1252, white space as a space, the rest U+FFFD.
        {"&#128;&#136;&#152;&#x9F;&#129;", u"€ˆ˜Ÿ\u0081"},
        {"a&#13;&#10;b&#9;&#12;c", u"a  b  c"},
        {"&#0;&#xD800;&#xDFFF;&#x110000;&#99999999999999999999;", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        // No match: left as written.
        {"&#;&#x;&#xG;&#12a;&#12", u"&#;&#x;&#xG;&#12a;&#12"},
        {"&amp&amp x&&&amp;&unknown;", u"&amp&amp x&&&&unknown;"},
        {"a&lt;&lt;b", u"a<<b"},
    };
    for (const Case& c : cases) {
        // The raw texts are pure ASCII, which these four encodings read alike, so one expected
        // string serves them all. The format has to be HTML or FB2 here, because UTF-8 leaves
        // entities alone in the others.
        for (int32_t encoding : {ANSI, ASCII, KOI8R, UTF8}) {
            std::u16string got = display(c.raw, encoding, HTML);
            EXPECT_EQ(got, c.expected) << c.raw << " in " << encoding << ": " << utf8Of(got);
        }
    }
}

// The lookup moves past the ";" on a match only, and an entity must lie wholly inside the text.
TEST(DecodeEntity, MovesPastTheSemicolonOnlyOnAMatch) {
    struct Case {
        const EntityTable* table;
        std::string text;
        bool matched;
        uint32_t character, consumed;
    };
    // A null table asks for numeric references: &#x41; matches under it and &amp; does not, while
    // &#65; finds nothing in kNamedEntities. The two name tables are separate too, as &amp; is
    // found only in the basic one. The consumed count runs from the ampersand through the
    // semicolon, so &amp; counts 5.
    const Case cases[] = {
        {&kBasicEntities, "&amp;rest", true, '&', 5},
        {&kNamedEntities, "&amp;rest", false, 0, 0},
        {&kNamedEntities, "&nbsp", false, 0, 0},
        {&kBasicEntities, "&amp;", true, '&', 5},
        {nullptr, "&#x41;", true, 'A', 6},
        {nullptr, "&#x41", false, 0, 0},
        {nullptr, "&amp;", false, 0, 0},
        {&kNamedEntities, "&#65;", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto* start = reinterpret_cast<const uint8_t*>(c.text.data());
        const uint8_t* at = start;
        // Set to zero for each case, so a failed lookup that wrote a character would show up in
        // the comparison below, just as a moved position would.
        uint32_t character = 0;
        EXPECT_EQ(decodeEntity(c.table, at, start + c.text.size(), character), c.matched) << c.text;
        EXPECT_EQ(character, c.character) << c.text;
        EXPECT_EQ(uint32_t(at - start), c.consumed) << c.text;
    }
}

// A table the program does not know is walked; there too the first entry of a name wins, and a
// capital in a table looked up without case never matches the lowered text.
TEST(DecodeEntity, AnyOtherTableIsWalkedInOrder) {
    // Names in a table leave out the ampersand but include the semicolon. That is why &ab without
    // one fails to match. The doubled name carries two values to show which entry is taken.
    const NamedEntity entries[] = {{"ab;", 1}, {"ab;", 2}, {"Cd;", 3}};
    // The last member turns on lookup without case, which lowers the text but not the table: &AB;
    // becomes ab; and finds the first entry, while &Cd; becomes cd; and cannot equal the entry
    // Cd;.
    const EntityTable exact = {entries, 3, false}, noCase = {entries, 3, true};
    auto lookUp = [](const EntityTable& table, const std::string& text) {
        const auto* start = reinterpret_cast<const uint8_t*>(text.data());
        const uint8_t* at = start;
        uint32_t character = 0;
        return decodeEntity(&table, at, start + text.size(), character) ? character : 0;
    };
    EXPECT_EQ(lookUp(exact, "&ab;"), 1u);
    EXPECT_EQ(lookUp(exact, "&Cd;"), 3u);
    EXPECT_EQ(lookUp(noCase, "&Cd;"), 0u);
    EXPECT_EQ(lookUp(noCase, "&AB;"), 1u);
    EXPECT_EQ(lookUp(exact, "&ab"), 0u);
}

// The word-at-a-time paths against the plain walk on random mixes, with random offsets translated
// in the same pass: each lands where the walk put the character holding it.
TEST(ConvertToUtf16Display, MatchesAPlainWalkWithOffsets) {
    // Whole forms are mixed with lone leads and continuation bytes so that joining pieces makes
    // new forms across their borders. D0 followed by 80 becomes the valid character U+0400, while
    // D0 before a letter falls back to Windows-1251. The lone ampersand does the same for
    // entities.
    const char* const pieces[] = {u8"\u043f",
                                  u8"\u0401",
                                  "a",
                                  " ",
                                  "&amp;",
                                  "&nbsp;",
                                  "&#1072;",
                                  "&#x1F600;",
                                  "&",
                                  "\xE2\x80\x94",
                                  "\xF0\x9F\x98\x80",
                                  "\xD0",
                                  "\x80",
                                  "\xBF",
                                  "\xC3",
                                  "\xC1\x81",
                                  "\xED\xA0\x80",
                                  "\r\n",
                                  "<p>",
                                  std::string("\0", 1).c_str(),
                                  u8"\u4E2D",
                                  "abcdefgh",
                                  u8"\u0436\u0436\u0436\u0436",
                                  "\xFB\x86\x86\x86",
                                  "\xF5\x80\x80\x80",
                                  "\xF4\x90\x80\x80",
                                  "\xE0\x9F\xBF"};
    // A fixed seed, with remainders in place of the library's distributions, gives the same mixes
    // on every run, so the round number in a failure message is enough to find the input again.
    std::mt19937 random(27);
    for (int round = 0; round < 3000; ++round) {
        std::string raw;
        int count = int(random() % 40);
        for (int k = 0; k < count; ++k) {
            size_t p = random() % (sizeof pieces / sizeof *pieces);
            // A C string ends at its first zero, so the zero piece is built with a length instead.
            // The 19 is its place in the array and has to follow if a piece is inserted before it.
            raw += p == 19 ? std::string(1, '\0') : std::string(pieces[p]);
        }
        for (int32_t encoding : {UTF8, ANSI, ASCII, KOI8R}) {
            for (uint8_t format : {uint8_t(TXT), uint8_t(HTML)}) {
                Walked want = plainWalk(raw, encoding, format);
                std::vector<uint32_t> offsets;
                // Runs two past the end, so offsets at and beyond the last byte are tried as well.
                // The list comes out ascending and may be empty.
                for (uint32_t o = 0; o <= raw.size() + 2; ++o)
                    if (random() % 4 == 0) offsets.push_back(o);
                // The conversion overwrites the offsets in place, so the raw ones are kept to look
                // up what each should have become.
                const std::vector<uint32_t> rawOffsets = offsets;
                std::u16string got(raw.size() + 1, u'\0');
                uint32_t n =
                    convertToDisplay(reinterpret_cast<const uint8_t*>(raw.data()), uint32_t(raw.size()),
                                     encoding, format, &got[0], offsets.data(), uint32_t(offsets.size()));
                got.resize(n);
                ASSERT_EQ(got, want.text) << round << " " << encoding << " " << int(format);
                for (size_t k = 0; k < offsets.size(); ++k) {
                    uint32_t o = rawOffsets[k];
                    // An offset inside a character moves to that character's first unit. At or
                    // past the end it becomes the length of the display text, where displayStart
                    // has no entry to ask.
                    uint32_t expected = o < raw.size() ? want.displayStart[o] : uint32_t(want.text.size());
                    ASSERT_EQ(offsets[k], expected) << round << " offset " << o;
                }
            }
        }
    }
}

// UTF-8 as UTF-16 (the sources' texts are UTF-8).
std::u16string utf16Of(const std::string& s) {
    std::u16string out;
    const auto* b = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t i = 0; i < s.size();) {
        // The lead byte alone gives the length, and the bytes after it are neither checked nor
        // bounded, so the text must be well-formed UTF-8. Malformed input belongs to plainWalk,
        // not here.
        uint32_t n = b[i] >= 0xF0 ? 4 : b[i] >= 0xE0 ? 3 : b[i] >= 0xC0 ? 2 : 1;
        // The mask keeps the payload bits of the lead: 1F for two bytes, 0F for three, 07 for
        // four.
        uint32_t c = n == 1 ? b[i] : b[i] & (0x7F >> n);
        for (uint32_t k = 1; k < n; ++k) c = c << 6 | (b[i + k] & 0x3F);
        // Characters past FFFF become a surrogate pair. For U+1F600 the remainder is F600; its
        // upper bits, 3D, give D83D and its lower ten, 200, give DE00.
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += n;
    }
    return out;
}

// The bytes of a UTF-8 text in another encoding, through glibc's iconv; empty when it cannot hold it.
std::string recoded(const std::string& text, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    EXPECT_NE(cd, iconv_t(-1)) << to;
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    char* o = &out[0];
    size_t inLeft = text.size(), outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1)) return std::string();
    // iconv counts outLeft down as it writes, so the difference is the number of bytes produced.
    out.resize(out.size() - outLeft);
    return out;
}

// An HTML page of the text in ASCII alone: the characters above 7F as entities, a name where the
// program knows one, else decimal and hexadecimal references in turn.
std::string htmlWithEntities(const std::string& text) {
    std::string body;
    bool hex = false;
    // Goes by UTF-16 units, so the text must stay within U+FFFF: a surrogate pair would become two
    // references, each of which displays as U+FFFD. ASCII is copied unchanged, so the text must
    // not hold markup of its own.
    for (char16_t c : utf16Of(text)) {
        if (c < 0x80) {
            body += char(c);
            continue;
        }
        std::string name;
        // The empty name in the condition ends the search at the first entry for the character.
        // Table names already end in a semicolon, as the references built below do, so only the
        // ampersand is added.
        for (uint32_t e = 0; e < kNamedEntities.count && name.empty(); ++e)
            if (kNamedEntities.entries[e].unit == c) name = kNamedEntities.entries[e].name;
        char reference[16];
        std::snprintf(reference, sizeof reference, hex ? "#x%X;" : "#%u;", unsigned(c));
        // Flips for each character above 7F, even one written by name, so the two number forms
        // alternate by character and not by reference.
        hex = !hex;
        body += "&" + (name.empty() ? std::string(reference) : name);
    }
    return "<html><body><p>" + body + "</p></body></html>";
}

// A document's bytes loaded as the open command loads them, then converted for display.
std::u16string shown(const std::string& bytes, DocumentState& state) {
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    RawText text;
    // An expectation and not an assertion, because gtest's ASSERT macros return without a value
    // and cannot be used in a function that returns one.
    EXPECT_TRUE(loadDocument(memoryDocumentFile(memory), state, text, nullptr));
    std::u16string out(text.textLength + 1, u'\0');
    out.resize(
        convertToDisplay(text.text, text.textLength, state.documentEncoding, state.documentFormat, &out[0]));
    std::free(text.textBlock);
    return out;
}

// Short documents in many languages, in every encoding that can hold them and as HTML of entities:
// the display text holds their characters, not their best fits.
TEST(ConvertToUtf16Display, Languages) {
    struct Language {
        const char* name;
        std::string text;
        std::vector<const char*> codePages;
    };
    const Language languages[] = {
        {"French", u8"Ça fermé, l'élève où le garçon à cœur ouvert.", {}},
        {"German", u8"Größe und Übermaß auf der Straße.", {}},
        {"Polish", u8"Zażółć gęślą jaźń, pchnąć w tę łódź jeża.", {}},
        {"Czech", u8"Příliš žluťoučký kůň úpěl ďábelské ódy.", {}},
        {"Greek", u8"Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.", {}},
        {"Russian with stress marks", u8"Он шёл по у\u0301лице, и го\u0301род спал.", {}},
        {"Russian", u8"Она открыла окно и увидела сад, а за ним белые горы.", {"CP1251", "CP866", "KOI8-R"}},
        {"Chinese", u8"我能吞下玻璃而不伤身体。", {}},
        {"Hebrew, in the order written", u8"שלום עולם, ספר.", {}},
        {"Arabic, in the order written", u8"الكتاب العربي.", {}},
    };
    for (const Language& l : languages) {
        const std::u16string expected = utf16Of(l.text);
        struct Form {
            std::string name, bytes;
        };
        // The two UTF-16 forms get their byte order mark here, since iconv writes none when the
        // target names its byte order.
        std::vector<Form> forms = {{"UTF-8", l.text},
                                   {"UTF-16LE", "\xFF\xFE" + recoded(l.text, "UTF-16LE")},
                                   {"UTF-16BE", "\xFE\xFF" + recoded(l.text, "UTF-16BE")},
                                   {"HTML entities", htmlWithEntities(l.text)},
                                   {"UTF-8 HTML", "<html><body><p>" + l.text + "</p></body></html>"}};
        for (const char* codePage : l.codePages) forms.push_back({codePage, recoded(l.text, codePage)});
        for (const Form& f : forms) {
            ASSERT_FALSE(f.bytes.empty()) << l.name << " " << f.name;
            DocumentState state;
            std::u16string got = shown(f.bytes, state);
            // Searched for and not compared whole, because two of the forms have markup around the
            // text.
            EXPECT_NE(got.find(expected), std::u16string::npos)
                << l.name << " in " << f.name << ": " << utf8Of(got);
        }
    }
}

// The text of an RTF is the reader's, never guessed: its dashes, ellipses and quotes show as they are.
TEST(ConvertToUtf16Display, RtfCharacters) {
    struct Case {
        std::string bytes, part;
    };
    const Case cases[] = {
        {readCorpus("rtf/la_dame.rtf"), u8"\u2013"},
        {readCorpus("rtf/rtf2text_sample.rtf"), u8"\u2026"},
        {"{\\rtf1\\ansi \\ldblquote hello\\rdblquote  \\'93hi\\'94}", u8"“hello” “hi”"},
        {"{\\rtf1 \\u20013?\\u25991?\\u-10179?\\u-8704?}", u8"中文\U0001F600"},
    };
    for (const Case& c : cases) {
        DocumentState state;
        std::u16string got = shown(c.bytes, state);
        EXPECT_EQ(state.documentEncoding, UTF8);
        EXPECT_NE(got.find(utf16Of(c.part)), std::u16string::npos)
            << c.part << ": " << utf8Of(got).substr(0, 300);
    }
}

// The text on screen as the open command makes it: the raw block released, the conversion's units in
// a block of their own, the offsets translated as the conversion translates them.
TEST(MakeDisplayText, ConvertsReleasesAndTranslates) {
    const std::string raw = u8"a\u0436&amp;b\U0001F600c";
    for (uint8_t format : {uint8_t(TXT), uint8_t(HTML)}) {
        RawText text;
        text.textLength = uint32_t(raw.size());
        // Allocated with malloc, and anew for each format, because makeDisplayText releases the
        // block it is given.
        text.text = static_cast<uint8_t*>(std::malloc(raw.size()));
        text.textBlock = text.text;
        std::memcpy(text.text, raw.data(), raw.size());
        // The text is 14 bytes long: ж takes 1 and 2, the entity 3 to 7, the four-byte form 9 to
        // 12. Offsets 2 and 10 fall inside a character and move back to its start. As HTML the
        // entity shrinks to one unit, so offset 13 becomes 6; as plain text it stays and 13
        // becomes 10.
        uint32_t offsets[] = {0, 1, 2, 3, 8, 9, 10, 13, 14, 99};
        DocumentText shown;
        ASSERT_TRUE(makeDisplayText(text, UTF8, format, shown, offsets, 10));
        // The null pointer marks that the raw block is gone, so the test frees only the display
        // block at the end.
        EXPECT_EQ(text.textBlock, nullptr);
        ASSERT_EQ(shown.text, shown.textBlock);
        std::u16string got(shown.text, shown.textLength);
        Walked want = plainWalk(raw, UTF8, format);
        EXPECT_EQ(got, want.text);
        const uint32_t rawAt[] = {0, 1, 2, 3, 8, 9, 10, 13};
        // Only the first eight offsets lie inside the raw text and have an entry in displayStart.
        // The last two, 14 and 99, are at and past its end and are checked against the length
        // instead.
        for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(offsets[k], want.displayStart[rawAt[k]]) << k;
        EXPECT_EQ(offsets[8], shown.textLength);
        EXPECT_EQ(offsets[9], shown.textLength);
        std::free(shown.textBlock);
    }
}

}  // namespace
