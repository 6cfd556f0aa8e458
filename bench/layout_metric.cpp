// The layout metric: how wide the gaps of the justified lines are without and with hyphenation, over
// the corpus's Russian and English documents laid out 400 and 600 pixels wide in the default font
// (DejaVu Sans at 16 pixels, what the program's default font is under Wine, as the benchmarks measure
// it). A justified line is one the painter stretches: not the last of its paragraph or of the text. A
// gap is a run of spaces between two words of such a line, measured as the painter spreads it, in
// widths of one space: 1.0 is a gap the stretch left alone.
// For each width it prints, with hyphenation off and on, for all the documents and then for the
// Russian and the English ones apart: the share of justified lines whose widest gap is over 2.5 spaces,
// the mean gap, and what of it is stretch beyond one space. Then what hyphenation cannot reach: the
// lines (with it on) that end before a word it may not break (no place the patterns and rules allow,
// or the last word of its paragraph), and the mean gap there would be if every other line were filled
// to the pixel. A tool, not a test: it prints figures and always succeeds when the documents load.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "import/display_text.h"
#include "import/load_document.h"
#include "view/hyphen_break.h"
#include "view/hyphen_places.h"
#include "view/justify.h"
#include "view/line_breaker.h"
#include "view/line_table.h"
#include "view/unit_rules.h"

namespace {

constexpr size_t kRussianDocuments = 10;  // the first ones below
const char* const kDocuments[] = {
    // Russian
    "fb2/pandoc_debian-faq-ru.fb2", "fb2/fbsample.fb2", "epub/ru-debian-faq.pandoc.epub",
    "html/maint-guide-ru_first.ru.html", "html/debian-faq-ru_basic-defs.ru.utf-8.html",
    "html/libreoffice-help-ru_text_nav_keyb.html", "rtf/abiword_maint-guide-ru_first.rtf",
    "rtf/lo_debian-faq-ru_basic-defs.rtf", "txt/vimtutor.ru.utf-8.txt",
    "txt/fortunes-ru_love.cp1251.crlf.txt",
    // English
    "epub/moby-dick.epub", "epub/wasteland.epub", "epub/childrens-literature.epub", "rtf/rtf2text_sample.rtf",
    "rtf/pandoc-test_formatting.rtf", "fb2/pandoc-test_images-embedded.fb2"};

struct Shown {
    std::u16string text;
    HyphenLanguage declared;
};

bool load(const char* path, Shown& shown) {
    std::ifstream in(std::string(TEVRANO_CORPUS_DIR) + "/" + path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string file = bytes.str();
    if (file.empty()) return false;
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
    DocumentState state;
    RawText raw;
    DocumentText text;
    if (!loadDocument(memoryDocumentFile(memory), state, raw, nullptr)) return false;
    if (!makeDisplayText(raw, state.documentEncoding, state.documentFormat, text)) return false;
    shown.text.assign(text.text, text.textLength);
    shown.declared = hyphenLanguageOfTag(state.declaredLanguage);
    std::free(text.textBlock);
    return true;
}

struct Gaps {
    uint64_t lines = 0, wideLines = 0, gaps = 0;
    double gapSum = 0;  // in spaces
    // With hyphenation: the lines that end before a word it may not break, and their gaps.
    uint64_t stuckLines = 0, stuckGaps = 0;
    double stuckGapSum = 0;

    void add(const Gaps& o) {
        lines += o.lines, wideLines += o.wideLines, gaps += o.gaps, gapSum += o.gapSum;
        stuckLines += o.stuckLines, stuckGaps += o.stuckGaps, stuckGapSum += o.stuckGapSum;
    }
};

bool letter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0x24F) ||
           (c >= 0x400 && c <= 0x4FF);
}

// Whether hyphenation may break the word that starts at `at` (the start of the line after one that
// ends at a space): a place the patterns and rules allow, and not the last word of its paragraph.
bool breakable(const Shown& shown, Hyphenator& hyphenator, uint32_t at) {
    const char16_t* text = shown.text.data();
    auto length = uint32_t(shown.text.size());
    uint32_t end = at;
    while (end < length && text[end] != u' ' && text[end] != u'\r') ++end;
    uint32_t after = end;
    while (after < length && text[after] == u' ') ++after;
    if (after == length || text[after] == u'\r') return false;
    uint32_t first = at;
    while (first < end && !letter(text[first])) ++first;
    if (first == end) return false;
    uint32_t paragraph = at, paragraphEnd = end;
    while (paragraph > 0 && text[paragraph - 1] != u'\n') --paragraph;
    while (paragraphEnd < length && text[paragraphEnd] != u'\r') ++paragraphEnd;
    HyphenLanguage language = wordLanguage(shown.declared, text[first],
                                           holdsUkrainianLetters(text + paragraph, paragraphEnd - paragraph));
    uint32_t places[kLongestHyphenatedWord];
    return end - at <= 4 * kLongestHyphenatedWord &&
           hyphenPlaces(hyphenator, language, text, at, end, places);
}

// Every justified line of the text laid out `width` pixels wide, its gaps measured as the painter
// spreads them (a line ending inside a word with room left for its hyphen).
void measure(const Shown& shown, const CharWidths& widths, uint32_t width, Hyphenator* hyphenator,
             Gaps& gaps) {
    const char16_t* text = shown.text.data();
    auto length = uint32_t(shown.text.size());
    LineHyphenation hyphenation;
    hyphenation.hyphenator = hyphenator;
    hyphenation.declared = shown.declared;
    LineTable table = breakLines(text, length, widths, width, hyphenator ? &hyphenation : nullptr);
    double space = unitWidth(widths, u' ');
    std::vector<int32_t> advances;
    for (uint32_t i = 0; i + 1 < lineCount(table); ++i) {
        uint32_t start = lineStart(table, i), end = lineEnd(table, i, length);
        uint32_t n = end - start;
        if (n >= 2 && text[end - 2] == '\r' && text[end - 1] == '\n') continue;  // a paragraph's last line
        bool hyphen = hyphenator && endsInsideWord(text, length, end);
        advances.assign(n + 1, 0);
        int32_t room = int32_t(width) - (hyphen ? unitWidth(widths, kHyphenMinus) : 0);
        justifyLine(text + start, n, false, widths, room, advances.data());
        // The gaps: runs of spaces between the line's first and last word.
        uint32_t first = 0;
        while (first < n && text[start + first] == u' ') ++first;
        double widest = 0, lineSum = 0;
        uint64_t lineGaps = 0;
        for (uint32_t k = first; k < n;) {
            if (text[start + k] != u' ') {
                ++k;
                continue;
            }
            double gap = 0;
            while (k < n && text[start + k] == u' ') gap += advances[k++];
            if (k == n) break;
            gap /= space;
            gaps.gapSum += gap;
            lineSum += gap;
            ++lineGaps;
            if (gap > widest) widest = gap;
        }
        if (lineGaps == 0) continue;
        gaps.gaps += lineGaps;
        ++gaps.lines;
        if (widest > 2.5) ++gaps.wideLines;
        if (hyphenator && !hyphen && !breakable(shown, *hyphenator, end)) {
            ++gaps.stuckLines;
            gaps.stuckGaps += lineGaps;
            gaps.stuckGapSum += lineSum;
        }
    }
    releaseLineTable(table);
}

}  // namespace

int main() {
    const BenchInputs& in = benchInputs();
    std::vector<Shown> documents;
    for (const char* path : kDocuments) {
        Shown shown;
        if (!load(path, shown)) {
            std::fprintf(stderr, "layout_metric: %s does not load\n", path);
            return 1;
        }
        documents.push_back(shown);
    }
    Hyphenator hyphenator = {};
    std::printf("Justified lines of %zu corpus documents (%zu Russian, %zu English), DejaVu Sans 16 px\n",
                documents.size(), kRussianDocuments, documents.size() - kRussianDocuments);
    std::printf("%6s  %-9s  %-11s  %8s  %23s  %17s  %26s\n", "width", "documents", "hyphenation", "lines",
                "widest gap > 2.5 spaces", "mean gap (spaces)", "mean stretch beyond a space");
    for (uint32_t width : {400u, 600u}) {
        Gaps all[2], russian[2], english[2];
        for (bool on : {false, true}) {
            for (size_t d = 0; d < documents.size(); ++d) {
                Gaps gaps;
                measure(documents[d], in.widths, width, on ? &hyphenator : nullptr, gaps);
                all[on].add(gaps);
                (d < kRussianDocuments ? russian : english)[on].add(gaps);
            }
        }
        struct Row {
            const char* name;
            const Gaps* gaps;
        };
        for (Row row : {Row{"all", all}, Row{"Russian", russian}, Row{"English", english}}) {
            for (bool on : {false, true}) {
                const Gaps& g = row.gaps[on];
                double mean = g.gaps ? g.gapSum / double(g.gaps) : 0.0;
                std::printf("%6u  %-9s  %-11s  %8llu  %22.1f%%  %17.2f  %26.2f\n", width, row.name,
                            on ? "on" : "off", static_cast<unsigned long long>(g.lines),
                            g.lines ? 100.0 * double(g.wideLines) / double(g.lines) : 0.0, mean,
                            g.gaps ? mean - 1.0 : 0.0);
            }
        }
        for (Row row : {Row{"all", all}, Row{"Russian", russian}, Row{"English", english}}) {
            const Gaps& g = row.gaps[1];
            if (!g.gaps || !g.stuckGaps) continue;
            // The floor: the lines before an unbreakable word as they are, every other gap one space.
            double floor = (g.stuckGapSum + double(g.gaps - g.stuckGaps)) / double(g.gaps);
            std::printf("%6u  %-9s  lines before a word hyphenation may not break: %.1f%%, mean gap %.2f; "
                        "mean gap with every other line full: %.2f\n",
                        width, row.name, 100.0 * double(g.stuckLines) / double(g.lines),
                        g.stuckGapSum / double(g.stuckGaps), floor);
        }
    }
    releaseHyphenator(hyphenator);
    return 0;
}
