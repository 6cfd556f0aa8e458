// The fast paths of the core against plain walks written straight from the rules they implement: the
// same results on the corpus texts and on random texts full of the bytes the rules treat specially.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "import/codepages.h"
#include "import/entities.h"
#include "import/markup.h"
#include "import/output_block.h"
#include "settings/letter_case_1251.h"
#include "view/line_breaker.h"
#include "view/line_table.h"

#include "test_support.h"

namespace {

const char* const kCorpusTexts[] = {
    "txt/fortunes-ru_love.cp1251.crlf.txt", "txt/vimtutor.ru.cp1251.crlf.txt",   "txt/vimtutor.ru.utf-8.txt",
    "txt/vimtutor.ru.cp866.crlf.txt",       "html/maint-guide-ru_first.ru.html", "odd/spaces-only.txt",
};

uint32_t nextRandom(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 8;
}

// Texts of the bytes the walks look at: CR LF, CR and LF alone, spaces in runs, hyphens, letters.
std::string randomText(uint32_t seed, size_t length) {
    const char alphabet[] = {'\r', '\n', ' ', ' ', ' ', '-', 'a', 'b', '\xE0', '\xC0', '.', '&'};
    std::string text;
    uint32_t state = seed;
    while (text.size() < length) {
        uint32_t r = nextRandom(state);
        if (r % 7 == 0) {
            text += "\r\n";
        } else {
            text += alphabet[r % sizeof alphabet];
        }
    }
    return text;
}

// The line breaker as the rules describe it, one byte at a time.
std::vector<uint32_t> plainBreak(const std::string& s, const CharWidths& widths, uint32_t maxWidth) {
    const auto* text = reinterpret_cast<const uint8_t*>(s.data());
    auto n = uint32_t(s.size());
    std::vector<uint32_t> starts;
    if (n == 0) return starts;
    starts.push_back(0);
    uint32_t line = 0, p = 0, w = 0;
    while (p < n) {
        if (text[p] == 13 && p + 1 < n && text[p + 1] == 10) {
            p += 2;
            if (p == n) break;
        } else {
            w += uint32_t(widths.width[text[p]]);
            if (w <= maxWidth) {
                ++p;
                continue;
            }
            uint32_t c = p;
            if (c == line) {
                p = c + 1;
            } else {
                uint32_t f = c;
                while (f < n && text[f] == ' ') ++f;
                p = f;
                for (uint32_t q = f;;) {
                    if (q < n && text[q] == ' ') {
                        uint32_t k = q;
                        while (k > line && text[k - 1] == ' ') --k;
                        if (k > line) p = q + 1;
                        break;
                    }
                    if (--q == line) break;
                    if (text[q] == '-') {
                        p = q + 1;
                        break;
                    }
                }
            }
        }
        starts.push_back(p);
        line = p;
        w = 0;
    }
    return starts;
}

std::vector<uint32_t> fastBreak(const std::string& s, const CharWidths& widths, uint32_t maxWidth) {
    LineTable table =
        breakLines(reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size()), widths, maxWidth);
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < lineCount(table); ++i) starts.push_back(lineStart(table, i));
    releaseLineTable(table);
    return starts;
}

TEST(SpeedPaths, LineBreakerMatchesThePlainWalk) {
    CharWidths real;  // a proportional font: narrow spaces and punctuation, wide capitals
    for (int i = 0; i < 256; ++i) real.width[i] = 6 + (i * 7) % 9;
    real.width[' '] = 5;
    real.width['\r'] = 10;
    CharWidths zero = real;  // zero-width bytes
    for (int i = 0; i < 256; i += 3) zero.width[i] = 0;
    CharWidths odd = real;  // widths no font has: the plain walk of breakLines
    odd.width['a'] = -3;
    odd.width['b'] = 1 << 24;
    std::vector<std::string> texts;
    for (const char* name : kCorpusTexts) texts.push_back(readCorpus(name));
    for (uint32_t seed = 1; seed <= 40; ++seed) texts.push_back(randomText(seed, 3000 + seed * 37));
    for (const std::string& text : texts) {
        ASSERT_FALSE(text.empty());
        for (const CharWidths* widths : {&real, &zero, &odd})
            for (uint32_t maxWidth : {0u, 1u, 9u, 40u, 333u, 1906u, 100000u, 0xFFFFFFF0u})
                ASSERT_EQ(fastBreak(text, *widths, maxWidth), plainBreak(text, *widths, maxWidth))
                    << "width " << maxWidth << " text of " << text.size() << " bytes";
    }
}

// The guess one step at a time: the two-byte test and the ranking, and before the ranking the test of
// well-formed UTF-8 (which has a fuzz target of its own against a plain validator).
Encoding plainGuess(const std::string& s) {
    Encoding e = twoByteTestAndRanking(s);
    uint32_t forms = 0;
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
    uint32_t density = nextRandom(state) % 8;
    while (text.size() < length) {
        uint32_t r = nextRandom(state);
        if (r % 100 < density) {
            for (uint32_t n = 1 + (r >> 8) % (1 + seed % 6); n > 0; --n) {
                text += char(0xC0 + (nextRandom(state) % 32));
                text += char(0x80 + (nextRandom(state) % 64));
            }
        } else {
            const char bytes[] = {' ',    'a',    '\xE0', '\xEE', '\xC0', '\x80',
                                  '\xBF', '\xD0', '&',    '\r',   '\n',   '\xE5'};
            text += bytes[(r >> 8) % sizeof bytes];
        }
    }
    text.resize(length);
    return text;
}

TEST(SpeedPaths, EncodingGuessMatchesThePlainCount) {
    std::vector<std::string> texts;
    for (const char* name : kCorpusTexts) texts.push_back(readCorpus(name));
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
                uint32_t alone = at < 60 ? 160 : 1;
                for (uint32_t k = 0; k < 15 - runLength; ++k) pairAt(alone + 3 * k);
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
            std::vector<uint8_t> bytes(text.begin(), text.end());
            uint32_t n =
                convertToDisplay(bytes.data(), uint32_t(bytes.size()), UTF8, markupFormat ? HTML : TXT);
            ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + n), plainUtf8(text, markupFormat))
                << "text of " << text.size() << " bytes, markup " << markupFormat;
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
