/*
 * Feeds short markup strings to the tag finder and the markup converter and compares the results
 * with tables of expected text. The convert helpers open an output block, run the converter, copy
 * as many bytes as it reports and free the block. Expectations write a break as a bar, which
 * expand turns into the real bytes. The one value that can live on between conversions is the kind
 * of the last break: a test either starts it at zero or carries it into the next document.
 */
#include "import/markup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// "|" in an expectation stands for a break: CR LF and the four-space indent of the next paragraph.
std::string expand(const std::string& s) {
    std::string out;
    // A bar grows to six bytes, so "a|b" becomes a, CR, LF, four spaces, b. No expectation can
    // therefore hold a literal bar.
    for (char c : s) out += c == '|' ? std::string("\r\n    ") : std::string(1, c);
    return out;
}

// The converter may enlarge the block, so out.data is read only after the call, and the text is
// copied before the free. The checks are EXPECT because ASSERT returns without a value and does
// not compile in a function that returns a string.
std::string convert(const std::string& markup, uint8_t& lastBreak) {
    OutputBlock out;
    EXPECT_TRUE(openOutput(out, uint32_t(markup.size()) + 20000));
    uint32_t n = convertMarkup(reinterpret_cast<const uint8_t*>(markup.data()), uint32_t(markup.size()), out,
                               lastBreak);
    EXPECT_FALSE(out.failed);
    std::string text(reinterpret_cast<const char*>(out.data), n);
    std::free(out.data);
    return text;
}

// Starting at 0 keeps a case independent of the one before it; with 1 a leading block tag would
// lose its opening break, as LastBreakCarriesOver shows.
std::string convert(const std::string& markup) {
    uint8_t lastBreak = 0;
    return convert(markup, lastBreak);
}

// The tag text starts after the < and is in upper case like the entries. A space, CR, LF, / or >
// ends a name; a tab or the end of the buffer does not. An entry may hold a slash itself, so
// "EMPTY-LINE/>" matches where "EMPTY-LINE />" finds nothing.
TEST(FindTag, Cases) {
    struct Case {
        const char* tag;
        const char* list;
        const char* entry;  // the entry found, up to its comma; null for none
    };
    const Case cases[] = {
        {"P>", kBlockTags, "P"},
        {"/P\r\n>", kBlockTags, "/P"},
        {"P CLASS=X>", kBlockTags, "P"},
        {"P\tCLASS=X>", kBlockTags, nullptr},
        {"V>", kBlockTags, "V"},
        {"/TR>", kBlockTags, "/TR"},
        {"TR>", kBlockTags, nullptr},
        {"BR>", kLineBreakTags, "BR"},
        {"BR/>", kLineBreakTags, "BR"},
        {"P/>", kBlockTags, "P"},
        {"SCRIPT SRC=\"A.JS\"/>", kSkippedBlocks, "SCRIPT"},
        {"HEAD/>", kSkippedBlocks, "HEAD"},
        {"BR />", kLineBreakTags, "BR"},
        {"EMPTY-LINE/>", kLineBreakTags, "EMPTY-LINE/"},
        {"EMPTY-LINE />", kLineBreakTags, nullptr},
        {"HEAD>", kSkippedBlocks, "HEAD"},
        {"HEADER>", kSkippedBlocks, nullptr},
        {"BINARY ID=\"A\">", kSkippedBlocks, "BINARY"},
        {"H1\n>", kHeadingTags, "H1"},
        {"/FICTIONBOOK>", kEndTags, "/FICTIONBOOK"},
        {"/HTMLX>", kEndTags, nullptr},
        {"P", kBlockTags, nullptr},  // no byte after the name
    };
    for (const Case& c : cases) {
        std::string tag = c.tag;
        const char* found =
            findTag(reinterpret_cast<const uint8_t*>(tag.data()), c.list, uint32_t(tag.size()));
        if (!c.entry) {
            EXPECT_EQ(found, nullptr) << c.tag;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.tag;
        // The result points into the list, so a string made from it runs to the list's end and is
        // cut at the comma. For a last entry find gives npos and the whole rest is taken.
        EXPECT_EQ(std::string(found).substr(0, std::string(found).find(',')), c.entry) << c.tag;
    }
}

struct MarkupCase {
    const char* name;
    std::string markup;
    std::string text;  // with "|" for a break
};

TEST(ConvertMarkup, Cases) {
    // The output begins with a four-space indent before any break, hence the spaces that open each
    // expectation. Breaks top up instead of adding: in <p>a</p><h2>T</h2> the closing p has
    // written one, so the heading adds one more to make two, "a||T".
    const MarkupCase cases[] = {
        {"no tag at all", "  \r\n hello   world\r\n  next ", "    hello world  next "},
        {"paragraphs", "<p>One</p><p>Two</p>", "    |One|Two|"},
        {"white space of a text run", "<p>a \r\n b\t\tc\n\n\nd\re</p>", "    |a b c d e|"},
        {"line break tags; the last tag's breaks end the text", "a<br>b<br/>c<br />d", "    a|b|c|d|"},
        {"empty line between paragraphs", "<p>a</p><empty-line/><p>b</p>", "    |a||b|"},
        {"empty line with a space before the slash", "<p>a</p><empty-line /><p>b</p>", "    |a||b|"},
        {"empty line not self-closing is an other tag", "<p>a</p><empty-line><p>b</p>", "    |a|b|"},
        {"heading between empty lines", "<h1>T</h1>text", "    ||T||text||"},
        {"heading after a block break", "<p>a</p><h2>T</h2><p>b</p>", "    |a||T||b|"},
        {"p with a tab is an other tag", "a<p\tclass=x>b", "    ab"},
        {"comment holding a gt", "x<!-- a > b -->y", "    x b -->y"},
        {"script dropped", "a<script>var s = 1;</script>b", "    ab"},
        {"style outside the head shows", "<style>p { margin: 0 }</style>", "    p { margin: 0 }"},
        {"head dropped with its style", "<head><style>p {}</style></head>x", "    x"},
        {"saved run before a skipped block", "a <binary id=\"i\">QUJD</binary> b", "    a b"},
        {"end tag stops", "<html><body><p>a</p></body></html>junk<p>more", "    |a|"},
        {"text before the end tag is written", "<p>last</FictionBook>after", "    |last"},
        {"lt without gt loses the run", "<p>one</p>two<b", "    |one|"},
        {"entities pass through", "<p>&nbsp;&amp;</p>", "    |&nbsp;&amp;|"},
        {"block end missing: the rest is dropped", "a<script>if (x<y) z();</script>b", "    a"},
        {"upper-case Cyrillic does not disturb tags", "<P>\xE0\xE1</P>", "    |\xE0\xE1|"},
        // Self-closing elements: the name ends at the "/", and a block written so is empty.
        {"br written self-closing", "month,<br/>breeding", "    month,|breeding|"},
        {"script written self-closing skips nothing", "<p>a<script src=\"n.js\"/> b</p><p>c</p>",
         "    |a b|c|"},
        {"head written self-closing", "<head/><p>x</p>", "    |x|"},
        {"p written self-closing ends a paragraph", "a<p/>b", "    a|b|"},
        // Tags that end no paragraph leave the break state to the text after them.
        {"an empty anchor between paragraphs", "<p>text</p><a id=\"x\"></a><p>more</p>", "    |text|more|"},
        {"an empty anchor before a heading", "<p>a</p><a id=\"h\"/><h2>T</h2>", "    |a||T||"},
        {"an inline tag before text still resets", "<p>a</p><b>b</b><p>c</p>", "    |a|b|c|"},
        {"the first tags still start the document", "<a id=\"x\"></a><p>a</p>", "    |a|"},
        {"a script between paragraphs", "<p>a</p><script>x</script><p>b</p>", "    |a|b|"},
        // White space after an inline tag parts the words on either side, once.
        {"space after an inline tag", "<emphasis>a</emphasis> b", "    a b"},
        {"line end after an inline tag", "a</b>\r\nb", "    a b"},
        {"space between two inline tags", "<b>a</b> <i>b</i>", "    a b"},
        {"space on both sides of a tag", "a <b> b", "    a b"},
        {"space after a tag, then a block", "<b>a</b> <p>b", "    a|b|"},
        {"space after a tag at the end", "<b>a</b> ", "    a"},
        {"no space after a tag, none added", "<b>a</b>b", "    ab"},
        {"space after a block tag adds none", "<p> a", "    |a|"},
        {"space after a skipped block", "a<script>x</script> b", "    a b"},
    };
    for (const MarkupCase& c : cases) EXPECT_EQ(convert(c.markup), expand(c.text)) << c.name;
}

TEST(ConvertMarkup, FictionBookFragment) {
    // The description and the binary leave nothing in the result, and line ends between tags add
    // no space. The title and the p inside it share one pair of breaks before Chapter.
    const std::string fb2 =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<FictionBook><description><title-info><book-title>Book</book-title>\n"
        "<annotation><p>About it</p></annotation></title-info></description>\n"
        "<body><title><p>Chapter</p></title><section><epigraph><p>Motto</p></epigraph><p>Text one.</p>\n"
        "<poem><stanza><v>Line one</v>\n<v>Line two</v></stanza></poem></section></body>\n"
        "<binary id=\"x\" content-type=\"image/png\">QUJD</binary></FictionBook>\n";
    EXPECT_EQ(convert(fb2), expand("    ||Chapter||Motto|Text one.|Line one|Line two|"));
}

// The kind of the last breaks carries over: a document that starts with a block tag right after one
// that ended with a break does not start with an empty paragraph.
TEST(ConvertMarkup, LastBreakCarriesOver) {
    uint8_t lastBreak = 0;
    EXPECT_EQ(convert("<p>a</p>", lastBreak), expand("    |a|"));
    EXPECT_EQ(lastBreak, 1);
    // lastBreak is still 1 here, so the opening p adds nothing. In the next call the <?xml?> ahead
    // of the p brings the break back.
    EXPECT_EQ(convert("<p>b</p>", lastBreak), expand("    b|"));
    EXPECT_EQ(convert("<?xml?><p>c</p>", lastBreak), expand("    |c|"));
}

// Deeply nested blocks and inline tags give one paragraph end, not one per level.
TEST(ConvertMarkup, NestedInlineTagsAddNoLines) {
    // The markup is 1,100,000 bytes, 11 per level, while the result is 11 in total: the indent of
    // four, one break of six and the x.
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "<div><span>";
    EXPECT_EQ(convert(nested + "x"), expand("    |x"));
}

TEST(ConvertMarkup, GrowsPastTheFirstBlock) {
    std::string markup;
    for (int i = 0; i < 20000; ++i) markup += "<br>";  // 4 bytes in, 6 out
    OutputBlock out;
    // Room for 100 bytes cannot hold the 120,004 that come out, four of indent and six for each
    // br, so the block has to grow during the conversion.
    ASSERT_TRUE(openOutput(out, 100));
    uint8_t lastBreak = 0;
    uint32_t n = convertMarkup(reinterpret_cast<const uint8_t*>(markup.data()), uint32_t(markup.size()), out,
                               lastBreak);
    EXPECT_EQ(n, 4u + 20000u * 6u);
    EXPECT_GT(out.capacity, n + 100);
    EXPECT_EQ(out.data[n - 6], '\r');
    std::free(out.data);
}

}  // namespace
