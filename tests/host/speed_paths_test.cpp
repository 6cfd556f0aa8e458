// The fast paths of the core against plain walks written straight from the rules they implement: the
// same results on the corpus texts and on random texts full of the bytes the rules treat specially.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "import/codepages.h"
#include "import/display_conversion.h"
#include "import/display_vectors.h"
#include "import/entities.h"
#include "import/markup.h"
#include "import/output_block.h"
#include "settings/letter_case_1251.h"
#include "view/line_breaker.h"
#include "view/line_table.h"
#include "view/unit_rules.h"

#include "test_support.h"
#include "widths_support.h"

namespace {

// Shared by the line breaking, encoding and UTF-8 tests below. Those tests add seeded random texts
// to these, so a failing text comes back on the next run.
const char* const kCorpusTexts[] = {
    "txt/fortunes-ru_love.cp1251.crlf.txt", "txt/vimtutor.ru.cp1251.crlf.txt",   "txt/vimtutor.ru.utf-8.txt",
    "txt/vimtutor.ru.cp866.crlf.txt",       "html/maint-guide-ru_first.ru.html", "odd/spaces-only.txt",
};

// A linear congruential generator modulo 2^32. The low eight bits repeat after short periods, so
// they are shifted out and callers get a 24-bit number. The caller holds the state, and the same
// seed gives the same text.
uint32_t nextRandom(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 8;
}

// Texts of the units the walks look at: CR LF, CR and LF alone, spaces in runs, hyphens, letters,
// the break points of no width, no-break spaces, combining marks, surrogate pairs and lone halves.
std::u16string randomText(uint32_t seed, size_t length) {
    const char16_t alphabet[] = {u'\r',     u'\n',     u' ',      u' ',   u' ',  u'-',      u'a',
                                 u'b',      u'\u0430', u'\u0410', u'.',   u'&',  u'\u00AD', u'\u200B',
                                 u'\u00A0', u'\u0301', u'\uFEFF', 0xD800, 0xDC00};
    std::u16string text;
    uint32_t state = seed;
    while (text.size() < length) {
        uint32_t r = nextRandom(state);
        if (r % 7 == 0) {
            text += u"\r\n";
        } else if (r % 23 == 0) {
            text += u"\U0001F600";
        } else {
            text += alphabet[(r / 7) % (sizeof alphabet / sizeof alphabet[0])];
        }
    }
    return text;
}

// The width of the character at p and its units, as the rules count them.
uint32_t plainCharacter(const std::u16string& text, uint32_t p, const CharWidths& widths, uint32_t& units) {
    units = 1;
    if (p + 1 < text.size() && text[p] >= 0xD800 && text[p] <= 0xDBFF && text[p + 1] >= 0xDC00 &&
        text[p + 1] <= 0xDFFF) {
        units = 2;
        return uint32_t(pairWidth(widths, 0x10000u + ((text[p] - 0xD800u) << 10) + (text[p + 1] - 0xDC00u)));
    }
    return uint32_t(unitWidth(widths, text[p]));
}

// The line breaker as the rules describe it, one character at a time.
std::vector<uint32_t> plainBreak(const std::u16string& text, const CharWidths& widths, uint32_t maxWidth) {
    auto n = uint32_t(text.size());
    std::vector<uint32_t> starts;
    if (n == 0) return starts;
    starts.push_back(0);
    uint32_t line = 0, p = 0, w = 0;
    while (p < n) {
        uint32_t units = 1;
        if (text[p] == 13 && p + 1 < n && text[p + 1] == 10) {
            p += 2;
            if (p == n) break;
        } else {
            w += plainCharacter(text, p, widths, units);
            if (w <= maxWidth) {
                p += units;
                continue;
            }
            uint32_t c = p;
            if (c == line) {
                p = c + units;
            } else {
                uint32_t f = c;
                while (f < n && text[f] == ' ') ++f;
                if (f == c)
                    while (f - 1 > line && text[f - 1] == 0xAD) --f;  // no cut right after a soft hyphen
                p = f;
                for (uint32_t q = f;;) {
                    if (q < n && text[q] == ' ') {
                        uint32_t k = q;
                        while (k > line && text[k - 1] == ' ') --k;
                        if (k > line) p = q + 1;
                        break;
                    }
                    if (--q == line) break;
                    if (text[q] == '-' || text[q] == 0x200B) {
                        p = q + 1;
                        break;
                    }
                    if (text[q] == 0xAD) {
                        uint32_t upTo = 0;
                        for (uint32_t i = line; i < q; i += units)
                            upTo += plainCharacter(text, i, widths, units);
                        if (upTo + uint32_t(unitWidth(widths, '-')) <= maxWidth) {
                            p = q + 1;
                            break;
                        }
                    }
                }
            }
            // Combining marks and a pair's second half stay with the character before them.
            while (p < n && p > 0 &&
                   (isCombiningMark(text[p]) || (text[p] >= 0xDC00 && text[p] <= 0xDFFF &&
                                                 text[p - 1] >= 0xD800 && text[p - 1] <= 0xDBFF)))
                ++p;
        }
        starts.push_back(p);
        line = p;
        w = 0;
    }
    return starts;
}

std::vector<uint32_t> fastBreak(const std::u16string& s, const CharWidths& widths, uint32_t maxWidth) {
    LineTable table = breakLines(s.data(), uint32_t(s.size()), widths, maxWidth);
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < lineCount(table); ++i) starts.push_back(lineStart(table, i));
    releaseLineTable(table);
    return starts;
}

TEST(SpeedPaths, LineBreakerMatchesThePlainWalk) {
    // A proportional font: narrow spaces and punctuation, wide capitals.
    auto proportional = [](char16_t unit) {
        return unit == ' ' ? 5 : unit == '\r' ? 10 : 6 + (unit * 7) % 9;
    };
    TestWidths real;
    real.fill(proportional);
    real.setPair(0x1F600, 17);
    TestWidths zero;  // zero-width units
    zero.fill([&](char16_t unit) { return unit % 3 == 0 ? 0 : proportional(unit); });
    TestWidths odd;  // widths no font has: the plain walk of breakLines
    odd.fill(proportional);
    odd.set('a', -3);
    odd.set('b', 1 << 24);
    odd.setPair(0x1F600, 40);
    std::vector<std::u16string> texts;
    for (const char* name : kCorpusTexts) texts.push_back(widened(readCorpus(name)));
    for (uint32_t seed = 1; seed <= 40; ++seed) texts.push_back(randomText(seed, 3000 + seed * 37));
    for (const std::u16string& text : texts) {
        ASSERT_FALSE(text.empty());
        for (const TestWidths* widths : {&real, &zero, &odd})
            for (uint32_t maxWidth : {0u, 1u, 9u, 40u, 333u, 1906u, 100000u, 0xFFFFFFF0u})
                ASSERT_EQ(fastBreak(text, widths->table(), maxWidth),
                          plainBreak(text, widths->table(), maxWidth))
                    << "width " << maxWidth << " text of " << text.size() << " units";
    }
}

// The guess one step at a time: the two-byte test and the ranking, and before the ranking the test of
// well-formed UTF-8 (which has a fuzz target of its own against a plain validator).
Encoding plainGuess(const std::string& s) {
    Encoding e = twoByteTestAndRanking(s);
    uint32_t forms = 0;
    // Being well-formed is not enough: with fewer than kFewUtf8Forms forms the answer of the
    // ranking stands.
    if (e != UTF8 &&
        isWellFormedUtf8(reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size()), forms) &&
        forms >= kFewUtf8Forms)
        return UTF8;
    return e;
}

// Texts near both thresholds of the UTF-8 test: two-byte forms in runs of every length, amid
// single-byte letters, ASCII and the bytes that only look like parts of a form.
std::string mixedText(uint32_t seed, size_t length) {
    std::string text;
    uint32_t state = seed;
    // The chance of a run in percent, 0 to 7, fixed for the whole text. At 0 the pairs that occur
    // come only from single bytes that happen to meet.
    uint32_t density = nextRandom(state) % 8;
    while (text.size() < length) {
        uint32_t r = nextRandom(state);
        if (r % 100 < density) {
            // The run length comes from higher bits than the test above used. It is 1 to 1 + seed
            // % 6 pairs, so at most six.
            for (uint32_t n = 1 + (r >> 8) % (1 + seed % 6); n > 0; --n) {
                // The lead bytes include 0xC0 and 0xC1, which well-formed UTF-8 does not allow, so
                // some texts fail that test even where the pairs look whole.
                text += char(0xC0 + (nextRandom(state) % 32));
                text += char(0x80 + (nextRandom(state) % 64));
            }
        } else {
            const char bytes[] = {' ',    'a',    '\xE0', '\xEE', '\xC0', '\x80',
                                  '\xBF', '\xD0', '&',    '\r',   '\n',   '\xE5'};
            text += bytes[(r >> 8) % sizeof bytes];
        }
    }
    // Makes the length exact, and may cut the last pair in half.
    text.resize(length);
    return text;
}

TEST(SpeedPaths, EncodingGuessMatchesThePlainCount) {
    std::vector<std::string> texts;
    for (const char* name : kCorpusTexts) texts.push_back(readCorpus(name));
    // Every fifth seed gives a short text of 0 to 135 bytes; seeds 140 and 280 give an empty one.
    // The others run from 213 to 5387 bytes.
    for (uint32_t seed = 1; seed <= 400; ++seed)
        texts.push_back(mixedText(seed, seed % 5 == 0 ? seed % 140 : 200 + seed * 13));
    // Texts on the edge of both thresholds, 15 two-byte forms in 315 or 316 bytes: one run of three
    // or four placed anywhere, across the words the guess reads at a time and into the last bytes it
    // takes one at a time, the others alone. One form more or less, or one run, changes the answer.
    for (uint32_t runLength : {3u, 4u})
        for (uint32_t extra : {0u, 1u})
            for (uint32_t at = 0; at + 2 * runLength <= 315 + extra; ++at) {
                std::string text(315 + extra, 'a');
                auto pairAt = [&](uint32_t i) {
                    text[i] = '\xD0';
                    text[i + 1] = '\xB0';
                };
                for (uint32_t k = 0; k < runLength; ++k) pairAt(at + 2 * k);
                // Keeps the lone forms clear of the run. They span at most 35 bytes, from 160 or
                // from 1, while a run that starts before 60 ends by 67 and a later one starts past
                // the lone forms.
                uint32_t alone = at < 60 ? 160 : 1;
                for (uint32_t k = 0; k < 15 - runLength; ++k) pairAt(alone + 3 * k);
                // Without this byte the well-formed test could answer UTF8 by itself, and the
                // thresholds would not decide.
                text[alone + 2] = '\x80';  // between two lone forms: no longer well-formed UTF-8
                texts.push_back(text);
            }
    int utf8 = 0;
    for (const std::string& text : texts) {
        Encoding expected = plainGuess(text);
        utf8 += expected == UTF8;
        ASSERT_EQ(guessEncoding(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size())),
                  expected)
            << "text of " << text.size() << " bytes";
    }
    // A guess that always gave one answer must not pass because the texts call for nothing else.
    EXPECT_GT(utf8, 40) << utf8;  // the texts lie on both sides of the thresholds
    EXPECT_LT(utf8, 700) << utf8;
}

TEST(SpeedPaths, Utf8ConversionMatchesThePlainDecoder) {
    std::vector<std::string> texts;
    for (const char* name : kCorpusTexts) texts.push_back(readCorpus(name));
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::string text = mixedText(seed, seed % 70 + (seed % 3 ? 1000 : 0));
        for (uint32_t i = 0; i + 5 < text.size(); i += 37)
            text.replace(i, 5, seed % 2 ? "&amp;" : "&lt;\xE2\x80\x94");
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        for (bool markupFormat : {false, true}) {
            std::u16string units(text.size() + 1, u'\0');
            uint8_t format = markupFormat ? HTML : TXT;
            units.resize(convertToDisplay(reinterpret_cast<const uint8_t*>(text.data()),
                                          uint32_t(text.size()), UTF8, format, &units[0]));
            ASSERT_TRUE(units == plainWalk(text, UTF8, format).text)
                << "text of " << text.size() << " bytes, markup " << markupFormat;
        }
    }
}

// Each level of the processor's registers that this one has, on its own (the conversion takes the
// highest): what it reads is whole characters, their units are the plain walk's, and it reads on to
// the last block of a text whose only bytes are ASCII letters and well-formed two-byte forms.
TEST(SpeedPaths, Utf8VectorsOfEachLevelMatchThePlainDecoder) {
    if (displayVectors() == DisplayVectors::None) GTEST_SKIP() << "no SSE2 on this processor";
    std::vector<std::string> texts;
    for (const char* name : kCorpusTexts) texts.push_back(readCorpus(name));
    for (uint32_t seed = 1; seed <= 300; ++seed) texts.push_back(mixedText(seed, seed % 90));
    std::string letters;
    for (uint32_t seed = 1; letters.size() < 5000; ++seed)
        letters += seed % 5 ? u8"\u0436" : seed % 3 ? "a" : " ";
    for (size_t shift = 0; shift < 40; ++shift)
        texts.push_back(std::string(shift, 'b') + letters.substr(0, 300));
    for (DisplayVectors level : {DisplayVectors::Sse2, DisplayVectors::Ssse3}) {
        if (level > displayVectors()) continue;
        for (const std::string& text : texts) {
            for (uint8_t format : {uint8_t(TXT), uint8_t(HTML)}) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
                std::u16string units(text.size() + 1, u'\0');
                char16_t* to = &units[0];
                uint32_t read = utf8Vectors(bytes, bytes + text.size(), to, format == HTML, level);
                units.resize(size_t(to - units.data()));
                ASSERT_LE(read, text.size());
                std::u16string whole = plainWalk(text, UTF8, format).text;
                ASSERT_TRUE(units == plainWalk(text.substr(0, read), UTF8, format).text &&
                            whole.compare(0, units.size(), units) == 0)
                    << "level " << int(level) << ", " << read << " of " << text.size() << " bytes";
            }
        }
        for (size_t shift = 0; shift < 40; ++shift) {
            const std::string& text = texts[texts.size() - 40 + shift];
            const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
            std::u16string units(text.size(), u'\0');
            char16_t* to = &units[0];
            EXPECT_GT(utf8Vectors(bytes, bytes + text.size(), to, true, level) + kUtf8VectorReach,
                      text.size())
                << "level " << int(level) << ", shifted by " << shift;
        }
    }
}

// The markup converter as its rules read, one tag and one byte at a time.
struct PlainMarkup {
    std::string out;
    uint8_t lastBreak = 0;
    bool afterOther = false;  // the run follows a tag of kind 0
    bool owed = false;        // white space after such a tag owes the next word a space
    void breaks(uint8_t kind) {
        if (kind == 0) return;
        owed = false;
        uint32_t n = lastBreak == 0 ? kind : kind > lastBreak ? 1 : 0;
        for (uint32_t i = 0; i < n; ++i) out += "\r\n    ";
        lastBreak = kind;
    }
    void run(const std::string& in, size_t from, size_t to) {
        auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        if (from < to && white(in[from]) && afterOther) owed = true;
        while (from < to && white(in[from])) ++from;
        if (from < to && owed && out.back() != ' ') out += ' ';
        if (from < to) owed = false;
        bool space = false, lineEnd = false;
        while (from < to) {
            char c = in[from];
            if (c == '\r' || c == '\n') {
                from += c == '\r' && from + 1 < to && in[from + 1] == '\n' ? 2 : 1;
                if (lineEnd) continue;
                lineEnd = true;
                if (!space) out += ' ';
            } else if (c == ' ' || c == '\t') {
                ++from;
                lineEnd = false;
                if (!space) out += ' ';
                space = true;
            } else {
                out += c;
                ++from;
                space = lineEnd = false;
                lastBreak = 0;
            }
        }
    }
    // <empty-line /> is looked up as <empty-line/>: the name and "/>".
    static bool selfClosedLineBreak(const std::string& tag) {
        std::string key = tag.substr(0, tag.find_first_of(" >\r\n/")) + "/>";
        return findTag(reinterpret_cast<const uint8_t*>(key.data()), kLineBreakTags, uint32_t(key.size()));
    }
    void convert(const std::string& in) {
        size_t at = 0;
        while (at < in.size() && (in[at] == ' ' || in[at] == '\t' || in[at] == '\r' || in[at] == '\n')) ++at;
        out += "    ";
        const size_t opening = out.size();
        bool skipping = false, savedAfterOther = false;
        std::string awaited;
        size_t savedFrom = 0, savedTo = 0;
        uint8_t lastKind = 0;
        for (;;) {
            size_t open = in.find('<', at);
            if (open == std::string::npos) {
                if (skipping) {
                    afterOther = savedAfterOther;
                    run(in, savedFrom, savedTo);
                } else {
                    run(in, at, in.size());
                }
                breaks(lastKind);
                return;
            }
            size_t close = in.find('>', open + 1);
            if (close == std::string::npos) return;
            std::string tag = in.substr(open + 1, std::min<size_t>(close - open, 256));
            for (char& c : tag) c = char(toUpper1251(uint8_t(c)));
            const auto* t = reinterpret_cast<const uint8_t*>(tag.data());
            auto n = uint32_t(tag.size());
            bool selfClosing = in[close - 1] == '/';
            size_t from = at, to = open;
            at = close + 1;
            uint8_t kind = 0;
            bool endReached = false;
            const char* block = nullptr;
            if (skipping) {
                if (!findTag(t, awaited.c_str(), n)) continue;
                skipping = false;
                from = savedFrom;
                to = savedTo;
                afterOther = savedAfterOther;
            } else if (findTag(t, kLineBreakTags, n) || (selfClosing && selfClosedLineBreak(tag))) {
                lastBreak = 0;
                kind = 1;
            } else if (findTag(t, kBlockTags, n)) {
                kind = 1;
            } else if (findTag(t, kHeadingTags, n)) {
                kind = 2;
            } else if ((block = findTag(t, kSkippedBlocks, n)) && !selfClosing) {
                awaited = "/" + std::string(block, strcspn(block, ","));
                skipping = true;
                savedFrom = from;
                savedTo = to;
                savedAfterOther = afterOther;
                continue;
            } else {
                endReached = findTag(t, kEndTags, n) != nullptr;
            }
            // A tag of kind 0 (a skipped block's end tag among them) resets the break state only
            // before anything of the document is written, and at the end of the text.
            if (kind == 0 && (out.size() == opening || endReached)) lastBreak = 0;
            lastKind = kind;
            run(in, from, to);
            if (endReached) return;
            breaks(kind);
            afterOther = kind == 0;
        }
    }
};

TEST(SpeedPaths, MarkupConversionMatchesThePlainConverter) {
    std::vector<std::string> texts;
    for (const char* name :
         {"html/maint-guide-ru_first.ru.html", "fb2/fbsample.fb2",
          "html/debian-faq-ru_basic-defs.ru.cp1251.html",
          "odd/script-and-style_pandoc-dzslides_debian-faq-ru.html", "odd/truncated_fbsample.fb2"})
        texts.push_back(readCorpus(name));
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::string text;
        uint32_t state = seed;
        const char* pieces[] = {"<p>",
                                "</p>",
                                "<br>",
                                "<h1>",
                                " ",
                                "  ",
                                "\t",
                                "\r\n",
                                "\n",
                                "\r",
                                "word",
                                "\xF1\xEB\xEE\xE2\xEE",
                                "<script>x<y</script>",
                                "<b>",
                                "\x01",
                                "longerwordsthaneight",
                                "<empty-line/>",
                                "<br/>",
                                "<script src=\"x\"/>",
                                "<a id=\"x\"></a>",
                                "</b> ",
                                "<head/>",
                                "<empty-line />",
                                "&amp;"};
        while (text.size() < 2000) text += pieces[nextRandom(state) % (sizeof pieces / sizeof *pieces)];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        OutputBlock out;
        ASSERT_TRUE(openOutput(out, uint32_t(text.size()) + 20000));
        uint8_t lastBreak = 0;
        uint32_t n = convertMarkup(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), out,
                                   lastBreak);
        std::string fast(reinterpret_cast<const char*>(out.data), n);
        free(out.data);
        PlainMarkup plain;
        plain.convert(text);
        ASSERT_EQ(fast, plain.out) << "input of " << text.size() << " bytes";
        EXPECT_EQ(lastBreak, plain.lastBreak);
    }
}

}  // namespace
