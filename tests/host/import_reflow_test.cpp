/*
 * Checks the steps that turn imported plain text into paragraphs, and the buffer growth beneath
 * them. Hints about indents and a fixed line width are computed from a sample of the text, and the
 * reflow uses such hints to decide which line ends are paragraph ends and which are joined; text
 * from RTF gets a simpler layout without hints. Inputs written with CR LF are run again with LF
 * and CR, and must give the same result. The helpers own the output block they open and free it
 * once the text is copied.
 */
#include "import/reflow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "import/rtf_text.h"

#include "test_support.h"

namespace {

TextLayoutHints hintsOf(const std::string& s, uint32_t limit = UINT32_MAX) {
    return computeLayoutHints(reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size()), limit);
}

// length counts the prefix but not the CR LF: lines(2, 60, " ") gives two lines of one space and
// 59 x, 62 bytes each. The prefix must not be longer than length, or the subtraction wraps around.
std::string lines(uint32_t count, uint32_t length, const char* prefix = "") {
    std::string out;
    for (uint32_t i = 0; i < count; ++i)
        out += prefix + std::string(length - std::strlen(prefix), 'x') + "\r\n";
    return out;
}

TEST(ComputeLayoutHints, Cases) {
    struct Case {
        const char* name;
        std::string sample;
        bool indented, fixed;
        // Compared only where fixed is true; the 0 in the other rows asserts nothing.
        uint32_t dominant;
    };
    // The rows pin the limits from both sides. Indents need one line in 16, rounded down: 2 of 32
    // pass, 1 of 32 fails, and with 2 lines the need is 0. A dominant length needs half of the
    // lines that are not empty, rounded down: 20 of 41 pass, 20 of 42 fail. At most five lines may
    // be longer than it.
    const Case cases[] = {
        {"no line at all", "one piece without a line break", false, false, 0},
        {"only empty lines", "\r\n\r\n\r\n", false, false, 0},
        {"lone CR and LF end lines", "a\rb\nc\rd\n", true, true, 1},
        {"few lines: any indent count will do", "a\r\nb\r\n", true, true, 1},
        {"one indented line in 16", lines(30, 60) + lines(2, 60, " "), true, true, 60},
        {"one indented line in 32", lines(31, 60) + "\tx\r\n", false, true, 60},
        {"a tab indents too", lines(15, 60) + "\tx\r\n", true, true, 60},
        {"five longer lines allowed", lines(5, 90) + lines(40, 72) + lines(10, 20), false, true, 72},
        {"six longer lines are too many", lines(6, 90) + lines(40, 72) + lines(10, 20), false, false, 0},
        {"longer lines of different lengths",
         lines(1, 91) + lines(1, 92) + lines(1, 93) + lines(1, 94) + lines(1, 95) + lines(1, 96) +
             lines(40, 72),
         false, false, 0},
        {"half of the lines is enough", lines(20, 72) + lines(20, 30), false, true, 72},
        {"half rounded down is enough", lines(20, 72) + lines(21, 30), false, true, 72},
        {"less than half is not", lines(20, 72) + lines(22, 30), false, false, 0},
        {"empty lines count as lines of the histogram only", lines(10, 72) + lines(30, 0) + lines(10, 30),
         false, true, 72},
        {"last piece is no line", lines(4, 10) + std::string(500, 'y'), true, true, 10},
    };
    for (const Case& c : cases) {
        // A text of CR LF lines gives the same hints with LF or CR line ends.
        for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
            // A sample that mixes line ends is run in the CR LF pass only. The comparison goes
            // through std::string because two const char pointers would compare addresses.
            if (std::string(lineEnd) != "\r\n" && !onlyCrLf(c.sample)) continue;
            TextLayoutHints h = hintsOf(withLineEnds(c.sample, lineEnd));
            EXPECT_EQ(h.indentedParagraphs, c.indented) << c.name << ", line ends " << int(lineEnd[0]);
            EXPECT_EQ(h.fixedWidth, c.fixed) << c.name << ", line ends " << int(lineEnd[0]);
            if (c.fixed) {
                EXPECT_EQ(h.dominantLength, c.dominant) << c.name << ", line ends " << int(lineEnd[0]);
            }
        }
    }
}

// The loader samples the file's first bytes; the hints of a text with one-byte line ends must come
// from the lines its CR LF twin has in a sample of that size, not from the more lines that fit.
TEST(ComputeLayoutHints, OneByteLineEndsCountAsTheirTwinsSample) {
    // The twin's first 44 bytes hold four lines of 6 and four of 1: half of them of length 6. With
    // the two lines of 1 after them, length 1 is the common one.
    const std::string twin = lines(4, 6) + lines(6, 1);
    // Sixteen lines fill the twin's first 80 bytes; the indent of the next one is its 81st byte.
    const std::string indentLast = lines(16, 3) + " abc\r\n";
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        std::string text = withLineEnds(twin, lineEnd);
        // With one-byte line ends the whole text is 4 * 7 + 6 * 2 = 40 bytes, so a plain cut at 44
        // would take in all ten lines and give length 1 instead of 6.
        TextLayoutHints h = hintsOf(text, 44);
        EXPECT_TRUE(h.fixedWidth) << int(lineEnd[0]);
        EXPECT_EQ(h.dominantLength, 6u) << int(lineEnd[0]);
        // Now all ten lines count: six of length 1 are more than half, and the four longer ones
        // stay within the five allowed.
        h = hintsOf(text, 50);
        EXPECT_TRUE(h.fixedWidth) << int(lineEnd[0]);
        EXPECT_EQ(h.dominantLength, 1u) << int(lineEnd[0]);

        text = withLineEnds(indentLast, lineEnd);
        // The limit is exact to the byte. With one-byte line ends the indent is already the 65th
        // byte, yet it must not count until the limit reaches 81, its place in the CR LF twin.
        EXPECT_FALSE(hintsOf(text, 80).indentedParagraphs) << int(lineEnd[0]);
        EXPECT_TRUE(hintsOf(text, 81).indentedParagraphs) << int(lineEnd[0]);
    }
}

std::string reflow(const std::string& raw, const TextLayoutHints& hints) {
    OutputBlock out;
    EXPECT_TRUE(openOutput(out, uint32_t(raw.size()) + 20000));
    uint32_t n =
        reflowPlainText(reinterpret_cast<const uint8_t*>(raw.data()), uint32_t(raw.size()), hints, out);
    std::string text(reinterpret_cast<const char*>(out.data), n);
    std::free(out.data);
    return text;
}

TEST(ReflowPlainText, Cases) {
    TextLayoutHints clear;
    TextLayoutHints indented;
    indented.indentedParagraphs = true;
    TextLayoutHints fixed;
    fixed.fixedWidth = true;
    // A line of ten characters is joined to the next one, while a shorter line ends its paragraph.
    fixed.dominantLength = 10;
    struct Case {
        const char* name;
        std::string raw;
        TextLayoutHints hints;
        std::string text;
    };
    // A joined line end becomes one space, and spaces before it are dropped so that no double
    // space appears. A tab becomes four spaces that are kept even at a line end. Without hints, a
    // line end stays a break after a sentence byte, before an indented line and around an empty
    // line.
    const Case cases[] = {
        {"hints clear: lines joined, sentence end kept", "one two\r\nthree four \r\nfive.\r\nNext", clear,
         "one two three four five.\r\nNext"},
        {"every sentence byte ends a paragraph", "a.\r\nb!\r\nc?\r\nd\x85\r\ne:\r\nf;\r\ng,\r\nh", clear,
         "a.\r\nb!\r\nc?\r\nd\x85\r\ne:\r\nf;\r\ng, h"},
        {"code page 866 Ie (85) keeps its break too", "\x8F\xE0\xA8\x85\r\nnext", clear,
         "\x8F\xE0\xA8\x85\r\nnext"},
        {"empty line between paragraphs", "a\r\n\r\nb", clear, "a\r\n\r\nb"},
        {"indented paragraphs: a period inside a paragraph is joined",
         "     First line.\r\nsecond.\r\n     Next", indented, "     First line. second.\r\n     Next"},
        {"an indented next line ends a paragraph whatever the hints", "a\r\n b", clear, "a\r\n b"},
        {"fixed width: shorter lines end paragraphs", "aaaaaaaaaa\r\nbbb\r\ncccccccccc\r\ndd", fixed,
         "aaaaaaaaaa bbb\r\ncccccccccc dd"},
        {"fixed width: trailing spaces do not count", "aaaaaaaaa \r\nb", fixed, "aaaaaaaaa\r\nb"},
        {"tab at the line end keeps the break", "abc\t\r\ndef", clear, "abc    \r\ndef"},
        {"tab inside a line: spaces before it stay", "a\tb \t c", clear, "a    b      c"},
        {"LF line ends", "one\ntwo  \nthree.\n\nfour\n five\n", clear,
         "one two three.\r\n\r\nfour\r\n five "},
        {"CR line ends", "one\rtwo  \rthree.\r\rfour\r five\r", clear,
         "one two three.\r\n\r\nfour\r\n five "},
        {"mixed line ends", "a\rb\r\nc\nd", clear, "a b c d"},
        {"LF CR is two line ends", "a\n\rb", clear, "a\r\n\r\nb"},
        {"CR CR LF is two line ends", "a\r\r\nb", clear, "a\r\n\r\nb"},
        {"CR LF LF is two line ends", "a\r\n\nb", clear, "a\r\n\r\nb"},
        {"a lone CR at the end", "abc.\r", clear, "abc.\r\n"},
        {"spaces only give nothing", "      ", clear, ""},
        {"trailing spaces at the end dropped", "abc   ", clear, "abc"},
        {"no double space from trailing spaces", "a  \r\nb", clear, "a b"},
        {"a break that ends the text has no next line", "abc\r\n", clear, "abc "},
        {"a sentence break that ends the text", "abc.\r\n", clear, "abc.\r\n"},
        {"a line of spaces", "a.\r\n   \r\nb", clear, "a.\r\n b"},
        {"empty text", "", clear, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reflow(c.raw, c.hints), c.text) << c.name;
        // The same text with LF or CR line ends gives the same output.
        if (!onlyCrLf(c.raw)) continue;
        // The expected text is the same one, with its CR LF: the output's line ends do not follow
        // the input's.
        for (const char* lineEnd : {"\n", "\r"})
            EXPECT_EQ(reflow(withLineEnds(c.raw, lineEnd), c.hints), c.text)
                << c.name << ", line ends " << int(lineEnd[0]);
    }
}

std::string layoutRtf(const std::string& plain) {
    OutputBlock out;
    EXPECT_TRUE(openOutput(out, uint32_t(plain.size()) + 20000));
    uint32_t n =
        layoutRtfPlainText(reinterpret_cast<const uint8_t*>(plain.data()), uint32_t(plain.size()), out);
    std::string text(reinterpret_cast<const char*>(out.data), n);
    std::free(out.data);
    return text;
}

TEST(LayoutRtfPlainText, Cases) {
    struct Case {
        const char* name;
        std::string plain, text;
    };
    // Each paragraph gets a four-space indent unless it starts with a space or a tab, whose own
    // four spaces then serve as the indent. Spaces before a paragraph end are dropped, and a CR LF
    // that ends the text is not followed by another indent.
    const Case cases[] = {
        {"three paragraphs", "One\r\nTwo\r\nThree", "    One\r\n    Two\r\n    Three"},
        {"a paragraph starting with a tab", "\tTab start\r\nx", "    Tab start\r\n    x"},
        {"one letter and a space", "A b", "    A b"},
        {"nothing from the control", "", "    \r\n"},
        {"empty paragraph and a final CR LF", "a  \r\n\r\nb\r\n", "    a\r\n    \r\n    b\r\n"},
        {"a paragraph starting with a space", " lead\r\n next", " lead\r\n next"},
        {"tabs become four spaces", "a\tb\t", "    a    b    "},
        {"lone LF is no paragraph end", "a\nb", "    a\nb"},
    };
    for (const Case& c : cases) EXPECT_EQ(layoutRtf(c.plain), c.text) << c.name;
}

TEST(GrowBuffer, Rule) {
    struct Case {
        uint32_t capacity, used, needed, grown;
    };
    // The block grows when used + needed reaches the capacity, in steps of 50000. In the last row
    // 199950 + 160000 = 359950 bytes must fit: half the size would give 300000, so four steps are
    // taken, to 400000.
    const Case cases[] = {
        {1000, 800, 99, 1000},      // 999 < 1000: room enough
        {1000, 800, 100, 51000},    // 1000 reaches the capacity
        {1000, 0, 120000, 151000},  // several steps at once
        {0, 0, 0, 50000},
        {200000, 199950, 100, 300000},     // a large block grows by half its size, in whole steps
        {200000, 199950, 160000, 400000},  // more than half is needed: the steps needed
    };
    for (const Case& c : cases) {
        // malloc(0) may return null, so the empty block gets one byte.
        auto* block = static_cast<uint8_t*>(std::malloc(c.capacity ? c.capacity : 1));
        for (uint32_t i = 0; i < c.used; ++i) block[i] = uint8_t(i);
        uint32_t capacity = c.capacity;
        uint8_t* result = growBuffer(block, c.used, capacity, c.needed);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(capacity, c.grown) << c.capacity << " " << c.used << " " << c.needed;
        // The address must change exactly when the capacity does, so growth in place would fail
        // here; the loop below then shows that the used bytes came along.
        EXPECT_EQ(result == block, c.grown == c.capacity);
        for (uint32_t i = 0; i < c.used; ++i) ASSERT_EQ(result[i], uint8_t(i));
        std::free(result);
    }
}

TEST(GrowBuffer, BeyondFourGigabytesFailsAndKeepsTheBlock) {
    uint8_t* block = static_cast<uint8_t*>(std::malloc(16));
    block[0] = 42;
    uint32_t capacity = UINT32_MAX - 10;  // pretend: the block is that large and nearly full
    // The sum of used and needed passes 32 bits: cut to 32 bits it would be 49, which looks like
    // room enough. The real block has 16 bytes, so the call has to fail before it copies anything.
    EXPECT_EQ(growBuffer(block, UINT32_MAX - 50, capacity, 100), nullptr);
    EXPECT_EQ(capacity, UINT32_MAX - 10);
    EXPECT_EQ(block[0], 42);
    std::free(block);

    OutputBlock out;
    ASSERT_TRUE(openOutput(out, 16));
    out.capacity = UINT32_MAX - 10;  // pretend: the next growth would pass 4 GiB
    out.length = UINT32_MAX - 50;
    // The same numbers through the output block: the failure is recorded in failed, and the block
    // stays with its owner, who still has to free it.
    EXPECT_FALSE(reserveOutput(out, 100));
    EXPECT_TRUE(out.failed);
    EXPECT_NE(out.data, nullptr);
    std::free(out.data);
}

}  // namespace
