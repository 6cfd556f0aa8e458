// The RTF reader: one fragment per rule, the corpus documents against their recorded texts, and
// documents built to break it (deep nesting, binary data holding braces, files cut short).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "import/codepages.h"
#include "import/cp1251.h"
#include "import/rtf_double_byte.h"
#include "import/rtf_reader.h"
#include "test_support.h"

namespace {

// The reader's text of `rtf`, read from an exact-size heap copy so that the sanitizers see a read
// past its end; the output block has the room the loader gives it.
std::string readRtf(const std::string& rtf, uint64_t* steps = nullptr) {
    // An empty input still asks for one byte, because malloc(0) may return null and the pointer
    // goes to memcpy and the reader in any case.
    auto* bytes = static_cast<uint8_t*>(std::malloc(rtf.size() ? rtf.size() : 1));
    std::memcpy(bytes, rtf.data(), rtf.size());
    // The one extra byte keeps the string from being empty when the input is, so &text[0] below
    // always points at a byte of the block.
    std::string text(rtf.size() * kRtfTextPerByte + 1, '\0');
    // The reader returns the number of bytes it wrote, and the block is cut to that length below.
    // A null steps means the caller does not want the count.
    uint32_t n = readRtfText(bytes, uint32_t(rtf.size()), reinterpret_cast<uint8_t*>(&text[0]),
                             uint32_t(text.size()), steps);
    std::free(bytes);
    text.resize(n);
    return text;
}

// One character as UTF-8.
std::string u(uint32_t c) {
    // Shifts bind tighter than |, so each lead byte is its marker bits joined with the top bits of
    // c. For 0xF0B7 the three-byte branch gives 0xE0 | 0xF = EF, then 0x80 | 0x02 = 82, then 0x80
    // | 0x37 = B7.
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One line of a table of cases: the name appears only in the failure message, rtf is the input and
// text the exact UTF-8 expected.
struct Case {
    const char* name;
    // These are std::string and not char pointers because a case may hold a zero byte. The zero
    // case passes its length, 16, since a plain literal would stop at the zero.
    std::string rtf, text;
};

void expectCases(const std::vector<Case>& cases) {
    // EXPECT rather than ASSERT, so one failing case does not hide the results of those after it.
    for (const Case& c : cases) EXPECT_EQ(readRtf(c.rtf), c.text) << c.name << ": " << c.rtf;
}

// A paragraph end is \r\n in the text, and the one that closes the last paragraph is left out:
// three \par after "a" give two line ends, and a document of a single \par gives no text. Raw line
// ends in the file count for nothing, but the same bytes after a backslash end a paragraph.
TEST(RtfReader, ParagraphsAndWhitespace) {
    expectCases({
        {"paragraphs, none after the last", "{\\rtf1 one\\par two\\par}", "one\r\ntwo"},
        {"empty paragraphs stay", "{\\rtf1 a\\par\\par\\par}", "a\r\n\r\n"},
        {"a line break is a paragraph end", "{\\rtf1 a\\line b}", "a\r\nb"},
        {"sections and pages end paragraphs", "{\\rtf1 a\\sect b\\page c}", "a\r\nb\r\nc"},
        {"an escaped line end is a paragraph end", "{\\rtf1 a\\\nb\\\r\nc}", "a\r\nb\r\nc"},
        {"line ends in the file are no text", "{\\rtf1 a\r\nb\nc\rd}", "abcd"},
        {"escaped line ends are no text either", "{\\rtf1 a\\'0d\\'0ab\\u13?c\\u10?d}", "abcd"},
        {"tabs, written and as a word", "{\\rtf1 a\\tab b\tc}", "a\tb\tc"},
        {"cells end in a tab, rows as paragraphs", "{\\rtf1 \\trowd\\intbl a\\cell b\\cell\\row c}",
         "a\tb\t\r\nc"},
        {"a nested table's cells", "{\\rtf1 a\\nestcell b}", "a\tb"},
        {"the delimiter space is no text", "{\\rtf1 \\b bold\\b0  two}", "bold two"},
        {"a zero is a space", std::string("{\\rtf1 a\0b\\'00c}", 16), "a b c"},
        {"text after the document is no part of it", "{\\rtf1 a\\par}b{\\rtf1 c}", "a"},
        {"a surplus closing brace ends the document", "{\\rtf1 {\\b a}}}} b}", "a"},
        {"a text that is no RTF is read all the same", "plain\\par text {x} more", "plain\r\ntext x more"},
        {"a document of no text", "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\pard\\par}", ""},
        {"an empty file", "", ""},
    });
}

// A hex escape takes only the digits it finds: \'4 followed by a space is the character 04 with
// the space kept as text, and \'zz yields nothing and leaves "zz" as text. The space that ends a
// control word is dropped with it, which is why the unknown words leave just "x".
TEST(RtfReader, CharactersAndEscapes) {
    expectCases({
        {"escaped specials are text", "{\\rtf1 \\\\ \\{ \\}}", "\\ { }"},
        {"named characters", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
         u8"\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
        {"spaces of width", "{\\rtf1 a\\enspace b\\emspace c\\qmspace d}", u8"a\u2002b\u2003c\u2005d"},
        {"non-breaking space and hyphen, optional hyphen", "{\\rtf1 a\\~b\\_c\\-d}", u8"a\u00A0b\u2011cd"},
        {"marks of index and formula entries are no text", "{\\rtf1 a\\:b\\|c}", "abc"},
        {"unknown words are ignored, with their values", "{\\rtf1 \\foo \\bar12 \\li-720 x\\zzz}", "x"},
        {"a hex escape with one digit", "{\\rtf1 x\\'4 y}", "x\x04 y"},
        {"a hex escape with none", "{\\rtf1 x\\'zz}", "xzz"},
        {"a backslash that ends the file", "{\\rtf1 a\\", "a"},
        {"a value too long for 32 bits", "{\\rtf1 \\li99999999999999 x}", "x"},
    });
}

// The same byte reads differently by font, so most cases turn on which code page wins: the current
// font's \cpg, then its \fcharset, then the document's own page. A byte or pair without a
// character in that page gives U+FFFD, and so does a lead byte when a control word or the group's
// end comes before its trail.
TEST(RtfReader, CodePages) {
    // Font 0 is Cyrillic and font 1 Latin, so \'e0 shows which one is in force: it is а under the
    // first and à under the second.
    const std::string cyrillicAndLatin = "{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset0 B;}}";
    expectCases({
        {"\\ansicpg1251", "{\\rtf1\\ansi\\ansicpg1251 \\'e0\\'e1\\'98}", u8"аб\uFFFD"},
        {"\\ansi alone is Windows-1252", "{\\rtf1\\ansi \\'93hi\\'94 \\'e9}", u8"“hi” é"},
        {"no character set named is Windows-1252", "{\\rtf1 \\'80\\'e0}", u8"€à"},
        {"\\mac", "{\\rtf1\\mac \\'8e}", u8"é"},
        {"\\pc", "{\\rtf1\\pc \\'82\\'b3}", u8"é│"},
        {"\\pca", "{\\rtf1\\pca \\'d5}", u8"ı"},
        {"an \\ansicpg the reader lacks leaves \\ansi", "{\\rtf1\\ansi\\ansicpg65001 \\'e9}", u8"é"},
        {"charset 204 is Windows-1251", "{\\rtf1\\ansi\\ansicpg1252" + cyrillicAndLatin + "\\f0 \\'e0}",
         u8"а"},
        {"charset 0 is Windows-1252 under \\ansicpg1251",
         "{\\rtf1\\ansi\\ansicpg1251" + cyrillicAndLatin + "\\f1 \\'e9}", u8"é"},
        {"fonts switch within a paragraph",
         "{\\rtf1" + cyrillicAndLatin + "\\f0\\'e0{\\f1\\'e0}\\'e0\\f1\\'e0}", u8"аàаà"},
        {"\\plain is the default font",
         "{\\rtf1\\deff0" + cyrillicAndLatin + "\\f1\\'e0\\plain\\'e0\\f1\\plain\\'e0}", u8"àаа"},
        {"\\deff names the default font", "{\\rtf1\\deff1" + cyrillicAndLatin + "\\'e0}", u8"à"},
        {"before any font the default font's", "{\\rtf1\\deff0" + cyrillicAndLatin + "\\'e0}", u8"а"},
        {"a font the table lacks is the document's", "{\\rtf1\\ansicpg1251" + cyrillicAndLatin + "\\f7\\'e9}",
         u8"й"},
        {"a font without a set is the document's", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0\\'e9}", u8"é"},
        {"a table without groups",
         "{\\rtf1{\\fonttbl\\f0\\fcharset204 A;\\f1\\fcharset0 B;}\\f1\\'e9\\f0\\'e9}", u8"éй"},
        {"\\cpg wins over \\fcharset", "{\\rtf1{\\fonttbl{\\f0\\cpg1251\\fcharset0 A;}}\\f0\\'e9}", u8"й"},
        {"font numbers of many digits",
         "{\\rtf1{\\fonttbl{\\f31506\\fcharset204 A;}{\\f3150\\fcharset0 B;}}\\f31506\\'e0\\f3150\\'e0}",
         u8"аà"},
        {"the default set is the system's, Windows-1251", "{\\rtf1{\\fonttbl{\\f0\\fcharset1 A;}}\\f0\\'e9}",
         u8"й"},
        {"the OEM set is the system's, 866", "{\\rtf1{\\fonttbl{\\f0\\fcharset255 A;}}\\f0\\'80\\'e0}",
         u8"Ар"},
        {"Central European", "{\\rtf1{\\fonttbl{\\f0\\fcharset238 A;}}\\f0\\'9a\\'e8}", u8"šč"},
        {"Greek", "{\\rtf1{\\fonttbl{\\f0\\fcharset161 A;}}\\f0\\'e1}", u8"α"},
        {"the symbol set has no letters of ours", "{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0\\'b7 a}",
         u(0xF0B7) + " " + u(0xF061)},
        {"double-byte: one character of two bytes, half-width katakana of one",
         "{\\rtf1{\\fonttbl{\\f0\\fcharset128 J;}}\\f0\\'82\\'a0x\\'b1y\\'81@z}", u8"あxｱy\u3000z"},
        {"simplified Chinese", "{\\rtf1{\\fonttbl{\\f0\\fcharset134 S;}}\\f0\\'d6\\'d0\\'ce\\'c4}", u8"中文"},
        {"traditional Chinese", "{\\rtf1{\\fonttbl{\\f0\\fcharset136 B;}}\\f0\\'a4\\'a4\\'a4\\'e5}",
         u8"中文"},
        {"Korean", "{\\rtf1{\\fonttbl{\\f0\\fcharset129 H;}}\\f0\\'c7\\'d1\\'b1\\'db}", u8"한글"},
        {"Korean Johab", "{\\rtf1{\\fonttbl{\\f0\\fcharset130 J;}}\\f0\\'d0\\'65}", u8"한"},
        {"the document's double-byte code page", "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0 a}", u8"中 a"},
        {"a written trail byte", "{\\rtf1\\ansicpg932 \\'82\xA0\\'83@}", u8"あァ"},
        {"a lead byte without its trail", "{\\rtf1\\ansicpg936 \\'d6\\par x\\'d6}", u8"\uFFFD\r\nx\uFFFD"},
        {"a pair that is no character", "{\\rtf1\\ansicpg936 \\'a2\\'a0x\\'80}", u8"\uFFFDx\uFFFD"},
        {"bytes above 7F written as they are",
         "{\\rtf1\\ansicpg1251 \xE0{\\fonttbl{\\f1\\fcharset0 B;}}\\f1\xE9}", u8"аé"},
    });
}

TEST(RtfReader, UnicodeAndFallbacks) {
    // In the surrogate case -10179 is D83D and -8448 is DF00, which join to U+1F700 although the
    // first one's fallback stands between them. A half without its partner becomes U+FFFD.
    expectCases({
        {"\\u with its fallback", "{\\rtf1 \\u1072?\\u1073?}", u8"аб"},
        {"negative values", "{\\rtf1 \\u-3913?x}", u(0xF0B7) + "x"},
        {"a character 1251 lacks", "{\\rtf1 \\u945 a}", u8"α"},
        {"\\uc0: no fallback", "{\\rtf1\\uc0 \\u1072 x}", u8"аx"},
        {"\\uc2: two fallback characters", "{\\rtf1\\uc2 \\u1072\\'3f\\'3fx}", u8"аx"},
        {"a control word is one fallback character", "{\\rtf1 \\u1072\\tab x}", u8"аx"},
        {"a group ends the fallback", "{\\rtf1\\uc3 \\u1072{b}c}", u8"аbc"},
        {"\\uc holds in its group", "{\\rtf1 {\\uc2 \\u1072 ab}\\u1073 cd}", u8"абd"},
        {"a surrogate pair is one character", "{\\rtf1 \\u-10179?\\u-8448?x}", u8"\U0001F700x"},
        {"a lone high surrogate", "{\\rtf1 \\u-10179?x\\u-10179?\\par y}", u8"\uFFFDx\uFFFD\r\ny"},
        {"a lone low surrogate", "{\\rtf1 \\u-8448?x}", u8"\uFFFDx"},
        {"binary data as the fallback", "{\\rtf1 \\u1072\\bin2 xyz}", u8"аz"},
        {"\\u without a value is no character", "{\\rtf1 \\u x}", "x"},
    });
}

// A skipped destination takes its nested groups with it, while a shown one inside a skipped or
// starred group still gives text, as \result in an object and a starred \fldrslt do. A star alone
// hides nothing: in {\*{x}} the x is text.
TEST(RtfReader, Destinations) {
    expectCases({
        {"tables of fonts, colours, styles; information",
         "{\\rtf1{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title "
         "T}}body}",
         "body"},
        {"pictures and objects; an object's result is text",
         "{\\rtf1{\\pict\\pngblip 89504e}a{\\object{\\*\\objdata 0101}{\\result res}}b}", "aresb"},
        {"starred destinations, nested groups in them",
         "{\\rtf1 a{\\*\\generator x {\\b y};} b{\\*\\unknown z}c}", "a bc"},
        {"field instructions no text, field results text",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}} {\\field{\\fldinst PAGE}{\\fldrslt "
         "3}}}",
         "link 3"},
        {"a starred field result is text", "{\\rtf1 {\\field{\\*\\fldinst REF}{\\*\\fldrslt{\\b seen}}}}",
         "seen"},
        {"headers and footers are no text", "{\\rtf1 {\\header h}{\\footerl f}{\\headerf x}body}", "body"},
        {"footnotes, annotations, index and contents entries",
         "{\\rtf1 a{\\footnote foot}{\\annotation n}{\\xe idx}{\\tc toc}b}", "ab"},
        {"list numbers: the list text and the older numbering text are shown",
         "{\\rtf1 {\\pntext 1.\\tab}a{\\listtext 2.\\tab}b}", "1.\ta2.\tb"},
        {"the numbering's other destinations are no text",
         "{\\rtf1 {\\*\\pn\\pnlvlbody{\\pntxta .}{\\pntxtb (}}{\\pntext\\pard\\plain "
         "I.\\tab}x{\\pn\\pnlvlblt{\\pntxtb -}}y}",
         "I.\txy"},
        {"bookmarks", "{\\rtf1 {\\*\\bkmkstart a}b{\\*\\bkmkend a}}", "b"},
        {"a star before text", "{\\rtf1 {\\*{x}}y}", "xy"},
    });
}

TEST(RtfReader, BinaryDataIsPassedOverWhateverItHolds) {
    // These are exactly the 12 bytes that \bin12 announces. Read as RTF, the two leading braces
    // would close the group and the document, and the "b" after the data would be lost.
    const std::string data = "}}{\\par\\'e0{";
    expectCases({
        {"braces and words in the data", "{\\rtf1 a\\bin12 " + data + "b}", "ab"},
        {"in a picture", "{\\rtf1 a{\\pict\\bin12 " + data + "}b}", "ab"},
        {"longer than the file", "{\\rtf1 a\\bin999 xyz", "a"},
        {"no length or a negative one is no data", "{\\rtf1 a\\bin b\\bin-5 c}", "abc"},
    });
}

// Files crafted against the nesting of the rich edit control: a group opened right after \uN counted
// twice there, and 17 of them crashed it.
TEST(RtfReader, CraftedUnicodeNesting) {
    const std::string a17 = repeat(u8"а", 17);
    const std::string first = "{\\rtf1 " + repeat("{\\u1072", 17) + "x" + repeat("}", 18);
    // Pins the crafted input to its size, 7 + 17 * 7 + 1 + 18 = 145 bytes, so that a change to the
    // pieces above does not quietly alter the shape under test.
    ASSERT_EQ(first.size(), 145u);
    expectCases({
        {"17 groups after \\u1072, the x the last one's fallback", first, a17},
        {"one group after \\u1072 at depth 30", "{\\rtf1 " + repeat("{", 29) + "\\u1072{x" + repeat("}", 31),
         u8"аx"},
        {"negative \\u before each group", "{\\rtf1 " + repeat("{\\u-3913", 17) + "x" + repeat("}", 18),
         repeat(u(0xF0B7), 17)},
        {"fallbacks cut by 200 groups", "{\\rtf1\\uc2 " + repeat("{\\u1072\\'3f", 200) + repeat("}", 201),
         repeat(u8"а", 200)},
    });
}

TEST(RtfReader, NestingOfAnyDepthKeepsTextAndState) {
    const int depth = 100000;
    // The y stands after all the inner groups have closed. If the reader lost count of the levels,
    // the document would end too early and the y would be missing.
    std::string deep = "{\\rtf1 " + std::string(depth, '{') + "x" + std::string(depth, '}') + "y}";
    EXPECT_EQ(readRtf(deep), "xy");
    // Each level switches to a Latin font and \uc2; leaving them all gives the Cyrillic font and \uc1
    // back, at every depth on the way out.
    std::string fonts = "{\\rtf1{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset0 B;}}\\f0 ";
    std::string expected;
    for (int i = 0; i < depth; ++i) fonts += "{\\f1\\uc2 ";
    fonts += "\\'e0\\u1073??";
    expected += u8"àб";
    // A \'e0 follows every 10000th closing brace as a probe of the font in force there, ten probes
    // in all over the 100000 levels.
    for (int i = 1; i <= depth; ++i) fonts += i % 10000 ? "}" : "}\\'e0";
    fonts += "\\u1074?}";
    // Nine probes are still inside groups that chose the Latin font and give à. The tenth comes
    // after the last of them has closed, where \f0 is back, and gives а.
    for (int i = 10000; i <= depth; i += 10000) expected += i < depth ? u8"à" : u8"а";
    expected += u8"в";
    uint64_t steps = 0;
    EXPECT_EQ(readRtf(fonts, &steps), expected);
    // The bound grows in proportion to the input, so work that rose with the depth at each brace
    // would go far past it at 100000 levels.
    EXPECT_LE(steps, kRtfStepsPerByte * fonts.size() + kRtfStepsBase);
}

// Shapes that would make a careless reader slow: deep groups, many fonts, long words, long values.
TEST(RtfReader, StepsStayLinear) {
    std::string manyFonts = "{\\rtf1{\\fonttbl";
    // 1000003 is prime and 7919 is no multiple of it, so the 20000 font numbers are all different
    // and come in no sorted order: 0, 7919, and so on, with i = 127 giving 1005713 - 1000003 =
    // 5710. The largest product, about 158 million, fits an int.
    for (int i = 0; i < 20000; ++i)
        manyFonts += "{\\f" + std::to_string(i * 7919 % 1000003) + "\\fcharset204 A;}";
    manyFonts += "}";
    // Each font is selected once, so a search through the whole table for every \f would cost up
    // to 20000 * 20000 comparisons.
    for (int i = 0; i < 20000; ++i) manyFonts += "\\f" + std::to_string(i * 7919 % 1000003) + "\\'e0";
    manyFonts += "}";
    // The rest are groups that never close, closing braces with nothing open, a control word and a
    // number of 100000 characters, and a fallback count that takes 65535 of the 100000 characters
    // after it.
    const std::string cases[] = {
        std::string(200000, '{'),
        std::string(200000, '}'),
        manyFonts,
        "{\\rtf1 \\" + std::string(100000, 'a') + "}",
        "{\\rtf1 \\u" + std::string(100000, '9') + "}",
        "{\\rtf1\\uc65535 \\u1072" + std::string(100000, 'x') + "}",
    };
    for (const std::string& rtf : cases) {
        uint64_t steps = 0;
        readRtf(rtf, &steps);
        // The message shows just the first 40 characters, since the inputs run to 100000 and more.
        EXPECT_LE(steps, kRtfStepsPerByte * rtf.size() + kRtfStepsBase) << rtf.substr(0, 40);
    }
    // Keeping within the step limit is not enough: every one of the 20000 fonts must still be
    // found and read as Cyrillic.
    EXPECT_EQ(readRtf(manyFonts), repeat(u8"а", 20000));
}

// A text that fills its block ends before a character or a paragraph end that does not fit whole.
TEST(RtfReader, TextNeverPassesTheBlock) {
    // The text mixes characters of one, two, three and four bytes with a paragraph end, so that
    // the capacities below fall inside each kind.
    const std::string rtf = "{\\rtf1 abcdef\\par ghij\\'e0\\u1072?\\u-10179?\\u-8448?\\emdash}";
    const std::string whole = readRtf(rtf);
    const std::string expected = u8"abcdef\r\nghijàа\U0001F700—";
    ASSERT_EQ(whole, expected);
    // The whole text is 23 bytes, so the run goes from an empty block through every partial one to
    // blocks with room to spare.
    for (uint32_t capacity = 0; capacity < 30; ++capacity) {
        // The byte past the capacity is a guard: the reader is told of capacity bytes only, so a
        // changed guard means it wrote beyond them. It also keeps the vector non-empty at capacity
        // 0.
        std::vector<uint8_t> text(capacity + 1, 0x5A);
        uint32_t n = readRtfText(reinterpret_cast<const uint8_t*>(rtf.data()), uint32_t(rtf.size()),
                                 text.data(), capacity);
        EXPECT_LE(n, capacity);
        EXPECT_EQ(text[capacity], 0x5A) << "capacity " << capacity;
        // The test of n comes first because at 0 there is no last byte to look at.
        EXPECT_FALSE(n && text[n - 1] == '\r') << "half a paragraph end, capacity " << capacity;
        EXPECT_EQ(std::string(text.begin(), text.begin() + n), whole.substr(0, n)) << "capacity " << capacity;
        // If the first byte left out is a continuation byte, 10xxxxxx, the cut went through a
        // character. The four-byte character takes bytes 16 to 19, so at capacity 18 a length of
        // 16 passes while 17 or 18 fails.
        EXPECT_TRUE(n == whole.size() || (whole[n] & 0xC0) != 0x80)
            << "a character cut, capacity " << capacity;
    }
}

// A small document cut at every offset: no read outside the piece, no lone line end, and the text of
// the piece is the start of the whole document's text but for its last character, which a cut escape
// or value may change.
TEST(RtfReader, CutAtEveryOffset) {
    for (const char* name : {"rtf/la_dame.rtf", "rtf/pandoc-test_unicode.rtf"}) {
        const std::string rtf = readCorpus(name);
        // The added paragraph end lets the text of a piece run one paragraph end past the whole
        // text and still match.
        const std::string whole = readRtf(rtf) + "\r\n";
        // Both ends are included, the empty piece and the complete document. Each piece is a copy
        // of its own, so a read beyond the cut is a read beyond its heap block.
        for (size_t cut = 0; cut <= rtf.size(); ++cut) {
            std::string text = readRtf(rtf.substr(0, cut));
            for (size_t i = 0; i < text.size(); ++i) {
                // Each \r must be followed by \n and each \n preceded by \r. The checks on the
                // index come first, so neither end of the text is overrun.
                bool lone = (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ||
                            (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'));
                ASSERT_FALSE(lone) << name << " cut at " << cut;
            }
            size_t sure = text.empty() ? 0 : text.size() - 1;  // up to the last character's first byte
            while (sure && (text[sure] & 0xC0) == 0x80) --sure;
            ASSERT_EQ(whole.compare(0, sure, text, 0, sure), 0) << name << " cut at " << cut << ": " << text;
        }
    }
}

// The corpus documents against their texts, recorded once and checked by eye. The recorded texts are
// UTF-8 with a line feed for each paragraph end.
TEST(RtfReader, CorpusDocuments) {
    const char* names[] = {"abiword_maint-guide-ru_first", "la_dame",
                           "lo_debian-faq-ru_basic-defs",  "pandoc-test_formatting",
                           "pandoc-test_unicode",          "rtf2text_sample"};
    for (const char* name : names) {
        std::string golden = readFile(std::string(TEVRANO_FIXTURES_DIR) + "/import/rtf/" + name + ".txt");
        // Without this an empty recorded text would match a reader that returned nothing.
        ASSERT_FALSE(golden.empty()) << name;
        std::string expected;
        // The reader ends paragraphs with \r\n, so each line feed of the recorded text is widened
        // before the comparison.
        for (char c : golden) c == '\n' ? expected += "\r\n" : expected += c;
        std::string text = readRtf(readCorpus((std::string("rtf/") + name + ".rtf").c_str()));
        EXPECT_EQ(text, expected) << name;
    }
}

// Every pair of bytes of each double-byte table against glibc's iconv, an independent reading of the
// same code pages: where both have a character it is the same one, but where iconv gives a character
// of the private-use area (code page 950's extensions of kana and signs), which our table gives as
// the character itself.
TEST(RtfReader, DoubleByteTablesMatchIconv) {
    // The order must be that of kDoubleBytePages, because p picks both the iconv name and our
    // table.
    const char* names[kDoubleBytePageCount] = {"CP932", "CP936", "CP949", "CP950", "JOHAB"};
    for (uint32_t p = 0; p < kDoubleBytePageCount; ++p) {
        // The byte order is named in the target, so iconv writes no byte order mark and a
        // character of the basic plane is exactly two bytes.
        iconv_t cd = iconv_open("UTF-16LE", names[p]);
        ASSERT_NE(cd, iconv_t(-1)) << names[p];
        uint32_t both = 0, differ = 0;
        for (uint32_t lead = kFirstLeadByte; lead < 0xFF; ++lead) {
            for (uint32_t trail = kFirstTrailByte; trail < 0xFF; ++trail) {
                char in[2] = {char(lead), char(trail)}, out[8] = {};
                char* inPtr = in;
                char* outPtr = out;
                size_t inLeft = 2, outLeft = sizeof out;
                // A call with null buffers puts the descriptor back in its initial state, so a
                // pair that failed has no effect on the next.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                // Exactly two bytes of output are required. A pair that iconv reads as two single
                // characters gives four and counts as no character here.
                bool converted =
                    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && outPtr - out == 2;
                // The bytes go through uint8_t first because char may be signed, and a byte above
                // 7F would otherwise set all the higher bits. The low byte comes first: 10 04 is
                // 0410.
                uint16_t reference = converted ? uint16_t(uint8_t(out[0]) | uint8_t(out[1]) << 8) : 0;
                uint16_t ours = doubleByteCharacter(kDoubleBytePages[p], uint8_t(lead), uint8_t(trail));
                // Zero stands for no character on either side, so only pairs that both know are
                // compared.
                if (!reference || !ours || (reference >= 0xE000 && reference <= 0xF8FF)) continue;
                ++both;
                // differ goes up only on a mismatch, and for all of them, while just the first
                // five of a page are printed in detail.
                if (reference != ours && ++differ <= 5)
                    ADD_FAILURE() << names[p] << " " << std::hex << lead << trail << ": " << ours
                                  << ", iconv " << reference;
            }
        }
        iconv_close(cd);
        // A page where hardly any pair was compared would show no differences either, so the
        // number of shared characters is checked too.
        EXPECT_GT(both, 7000u) << names[p];
        EXPECT_EQ(differ, 0u) << names[p] << " of " << both;
    }
}

}  // namespace
