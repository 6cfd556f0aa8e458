// The fast paths of the core against plain walks written straight from the rules they implement: the
// same results on the corpus texts and on random texts full of the bytes the rules treat specially.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "import/codepages.h"
#include "view/line_breaker.h"
#include "view/line_table.h"

namespace {

std::string readCorpus(const char* name) {
    std::string bytes;
    if (FILE* f = fopen((std::string(TEVRANO_CORPUS_DIR) + "/" + name).c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        fclose(f);
    }
    return bytes;
}

const char* const kCorpusTexts[] = {
    "txt/fortunes-ru_love.cp1251.crlf.txt", "txt/vimtutor.ru.cp1251.crlf.txt", "txt/vimtutor.ru.utf-8.txt",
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
    LineTable table = breakLines(reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size()), widths, maxWidth);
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
    CharWidths odd = real;   // widths no font has: the plain walk of breakLines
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

}  // namespace
