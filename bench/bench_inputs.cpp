/*
 * Builds the texts the benchmarks read, once per process, on the first call of benchInputs. The
 * corpus texts are repeated to the target size as Windows-1251, and from that one string come the
 * other encodings, the LF text and the reflowed text, which in turn gives the HTML, the
 * FictionBook and the display units; the RTF is assembled apart, from corpus documents of its own.
 * The order in makeInputs matters, since the derived strings read those filled before them. A
 * corpus file that cannot be read ends the process.
 */
#include "bench/bench_inputs.h"

#include <cstdio>
#include <cstdlib>

#include "import/codepages.h"
#include "import/cp1251.h"
#include "import/display_conversion.h"
#include "import/loader.h"
#include "import/output_block.h"
#include "import/reflow.h"

namespace {

// The least size of the repeated text, not its exact one: 10 << 20 is 10,485,760 bytes and 200 <<
// 10 is 204,800, and whole copies are added until it is reached.
constexpr size_t kFullSize = 10u << 20;
constexpr size_t kSmallSize = 200u << 10;
constexpr uint32_t kViewWidth = 1916;  // the view's client width in full screen on a 1920-pixel screen
constexpr int32_t kMargins = 2 * kDefaultMargin;
constexpr int kParagraphsPerChapter = 40;

// Joined in this order to make the piece that is repeated. The conversions below take their input
// to be Windows-1251 with CR LF, so a text added here must have that form.
const char* const kCorpusTexts[] = {
    "txt/fortunes-ru_love.cp1251.crlf.txt",
    "txt/vimtutor.ru.cp1251.crlf.txt",
    "txt/fbsample_voina-i-mir.libru.cp1251.crlf.txt",
    "txt/mc.hint.ru.cp1251.crlf.txt",
};

// Indexed by the Windows-1251 byte, not by Unicode; setWidths moves the entries to where their
// UTF-16 units look them up.
const int32_t kDejaVuSans16[256] = {
#include "bench/dejavu_sans_16px_widths.inc"
};

std::string readCorpus(const char* name) {
    std::string path = std::string(TEVRANO_CORPUS_DIR) + "/" + name;
    std::string bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        fclose(f);
    }
    // Missing and empty files end here alike: makeInputs repeats these texts until a size is
    // reached, and with nothing but empty texts that loop would not end.
    if (bytes.empty()) {
        fprintf(stderr, "bench: cannot read %s\n", path.c_str());
        exit(1);
    }
    return bytes;
}

// A Windows-1251 text in a code page whose display table is given: each character's first byte there;
// "?" for a character the code page lacks (the typographic quotes and dashes).
std::string fromCp1251(const std::string& text, const DisplayTable& table) {
    uint8_t inverse[256];
    for (int c = 0; c < 256; ++c) inverse[c] = c < 0x80 ? uint8_t(c) : '?';
    // Going down from FF lets the lowest byte win where the table has a character twice, since a
    // later write replaces an earlier one. Both loops start at 80 because ASCII is already mapped
    // to itself.
    for (int b = 0xFF; b >= 0x80; --b)
        for (int c = 0x80; c < 0x100; ++c)
            if (kUnicodeOf1251.unit[c] == table.unit[b]) inverse[c] = uint8_t(b);
    std::string out(text);
    for (char& c : out) c = char(inverse[uint8_t(c)]);
    return out;
}

// The mark FF FE comes first, then each unit with its low byte first: C0 is U+0410 and becomes 10
// 04. A nonzero byte that the table gives as 0 turns into a question mark, so no stray NUL enters
// the text.
std::string utf16FromCp1251(const std::string& text) {
    std::string out = "\xFF\xFE";
    out.reserve(text.size() * 2 + 2);
    for (char c : text) {
        uint32_t u = kUnicodeOf1251.unit[uint8_t(c)];
        if (u == 0 && c != 0) u = '?';
        out += char(u & 0xFF);
        out += char(u >> 8);
    }
    return out;
}

// The paragraphs of the reflowed text (one per CR LF), markup-escaped.
template <typename Each> void forEachParagraph(const std::string& plain, Each each) {
    size_t at = 0;
    int index = 0;
    while (at < plain.size()) {
        size_t end = plain.find("\r\n", at);
        if (end == std::string::npos) end = plain.size();
        std::string p;
        for (size_t i = at; i < end; ++i) {
            char c = plain[i];
            if (c == '<')
                p += "&lt;";
            else if (c == '>')
                p += "&gt;";
            else if (c == '&')
                p += "&amp;";
            else
                p += c;
        }
        // Leading spaces go, and a line that is empty or only spaces is neither passed on nor
        // counted, so the index has no gaps and a full chapter keeps its 40 paragraphs.
        size_t first = p.find_first_not_of(' ');
        if (first != std::string::npos) each(p.substr(first), index++);
        // After a last line without CR LF this lands beyond the end, which stops the loop just the
        // same.
        at = end + 2;
    }
}

std::string makeHtml(const std::string& plain) {
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta "
                       "charset=\"windows-1251\">\n<title>\xCA\xED\xE8\xE3\xE0</title>\n"
                       "<style>p { text-indent: 2em; margin: 0 }</style>\n</head>\n<body>\n";
    forEachParagraph(plain, [&](const std::string& p, int i) {
        // A heading comes before paragraphs 0, 40, 80 and so on; paragraph 80 opens chapter 3 (80
        // / 40 + 1). makeBookArchives later cuts the EPUB's chapters at these h2 tags.
        if (i % kParagraphsPerChapter == 0)
            html += "<h2>\xC3\xEB\xE0\xE2\xE0 " + std::to_string(i / kParagraphsPerChapter + 1) + "</h2>\n";
        html += "<p>" + p + "</p>\n";
    });
    return html + "</body>\n</html>\n";
}

std::string makeFb2(const std::string& plain) {
    std::string fb2 =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
        "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">\n<description>\n<title-info>\n"
        "<book-title>\xCA\xED\xE8\xE3\xE0</book-title>\n<lang>ru</lang>\n</title-info>\n</"
        "description>\n<body>\n";
    forEachParagraph(plain, [&](const std::string& p, int i) {
        if (i % kParagraphsPerChapter == 0) {
            // Sections do not nest: a new one first closes the one before, except at paragraph 0,
            // where none is open yet. The last is closed after the loop.
            if (i) fb2 += "</section>\n";
            fb2 += "<section>\n<title><p>\xC3\xEB\xE0\xE2\xE0 " +
                   std::to_string(i / kParagraphsPerChapter + 1) + "</p></title>\n";
        }
        fb2 += "<p>" + p + "</p>\n";
    });
    return fb2 + "</section>\n</body>\n</FictionBook>\n";
}

std::string reflow(const std::string& raw) {
    // The layout hints come from the opening sample alone, and the whole text is then reflowed by
    // them.
    std::string sample = samplePrefix(raw);
    TextLayoutHints hints = computeLayoutHints(reinterpret_cast<const uint8_t*>(sample.data()),
                                               uint32_t(sample.size()), kSamplePrefix);
    OutputBlock out;
    openOutput(out, uint32_t(raw.size()) + kBlockReserve);
    reflowPlainText(reinterpret_cast<const uint8_t*>(raw.data()), uint32_t(raw.size()), hints, out);
    std::string text(reinterpret_cast<const char*>(out.data), out.length);
    free(out.data);
    return text;
}

// Where the body of an RTF document starts: its first paragraph outside any group but the document's.
size_t rtfBodyStart(const std::string& rtf) {
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        char c = rtf[i];
        if (c == '\\') {
            // Depth 1 is the document's own group. A \pard inside the font or style tables stands
            // deeper and is passed over.
            if (depth == 1 && rtf.compare(i, 5, "\\pard") == 0) return i;
            ++i;  // an escaped brace or backslash is no group
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        }
    }
    fprintf(stderr, "bench: no RTF body\n");
    exit(1);
}

// The body of an RTF document: from its first paragraph to the brace that closes the document.
std::string rtfBody(const std::string& rtf) {
    size_t from = rtfBodyStart(rtf);
    // The closing brace is left out so that bodies can be put end to end inside one document
    // group; makeRtf adds the one brace that closes it.
    return rtf.substr(from, rtf.rfind('}') - from);
}

// The LibreOffice document's header (its font and style tables) and then the bodies of the
// LibreOffice and the AbiWord documents by turns, to the size of the other inputs.
std::string makeRtf(size_t target) {
    std::string lo = readCorpus("rtf/lo_debian-faq-ru_basic-defs.rtf");
    std::string bodies = rtfBody(lo) + rtfBody(readCorpus("rtf/abiword_maint-guide-ru_first.rtf"));
    // The header leaves the document's group open for the bodies to follow inside it. They are
    // added in whole pairs, so the result may pass the target by nearly one pair.
    std::string rtf = lo.substr(0, rtfBodyStart(lo));
    while (rtf.size() < target) rtf += bodies;
    return rtf + "}";
}

// The widths of the Windows-1251 characters put in the pages of their UTF-16 units.
void setWidths(BenchInputs& in) {
    bool used[256] = {};
    for (int b = 0; b < 256; ++b) used[kUnicodeOf1251.unit[b] >> 8] = true;
    // Used pages get consecutive slots: with units in pages 00, 04, 20 and 21, page 04 has slot 1,
    // and the width of U+0410 lies at 1 * 256 + 16 = 272.
    uint32_t slot[256], pages = 0;
    for (int p = 0; p < 256; ++p) slot[p] = used[p] ? pages++ : 0;
    in.widthPages.assign(pages * 256, 0);
    for (int b = 0; b < 256; ++b) {
        uint16_t unit = kUnicodeOf1251.unit[b];
        // A byte without a character has unit 0 in the table; without this test its width would
        // replace that of NUL.
        if (unit || b == 0) in.widthPages[slot[unit >> 8] * 256 + (unit & 255)] = kDejaVuSans16[b];
    }
    // These pointers go into widthPages, which must not be resized after this. Moving the struct
    // keeps them good, but a copy would still point into the original's block.
    for (int p = 0; p < 256; ++p)
        in.widths.page[p] = used[p] ? &in.widthPages[slot[p] * 256] : kUnmeasuredPage;
}

BenchInputs makeInputs() {
    BenchInputs in;
    size_t target = getenv("TEVRANO_BENCH_SMALL") ? kSmallSize : kFullSize;
    std::string texts;
    for (const char* name : kCorpusTexts) texts += readCorpus(name);
    while (in.cp1251.size() < target) in.cp1251 += texts;
    in.cp866 = fromCp1251(in.cp1251, displayTable(ASCII));
    in.koi8r = fromCp1251(in.cp1251, displayTable(KOI8R));
    in.utf8 = utf8FromCp1251(in.cp1251);
    in.utf16 = utf16FromCp1251(in.cp1251);
    for (size_t at = 0, crlf; at < in.cp1251.size(); at = crlf + 2) {
        crlf = in.cp1251.find("\r\n", at);
        if (crlf == std::string::npos) crlf = in.cp1251.size();
        in.lf.append(in.cp1251, at, crlf - at);
        // A last line without CR LF gets no LF either.
        if (crlf < in.cp1251.size()) in.lf += '\n';
    }
    in.plain = reflow(in.cp1251);
    in.html = makeHtml(in.plain);
    in.fb2 = makeFb2(in.plain);
    in.display = in.plain;
    // One byte more than the text, as the line ends are added two bytes at a time: a text of 5
    // bytes gets 6.
    in.emptyLines.reserve(in.display.size() + 1);
    while (in.emptyLines.size() < in.display.size()) in.emptyLines += "\r\n";
    in.ampersands.assign(in.cp1251.size(), '&');
    in.rtf = makeRtf(target);
    // Room for one unit per byte and one more; the conversion writes there and returns the count
    // to which the string is then cut.
    in.displayUnits.resize(in.display.size() + 1);
    in.displayUnits.resize(convertToDisplay(reinterpret_cast<const uint8_t*>(in.display.data()),
                                            uint32_t(in.display.size()), ANSI, TXT, &in.displayUnits[0]));
    in.emptyLineUnits.assign(in.emptyLines.begin(), in.emptyLines.end());
    setWidths(in);
    in.textWidth = kViewWidth - kMargins;
    return in;
}

}  // namespace

// The table's units are 16 bits wide, so three bytes are the most a character needs: C0 (U+0410)
// gives D0 90, and the dash 97 (U+2014) gives E2 80 94.
std::string utf8FromCp1251(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        uint32_t u = kUnicodeOf1251.unit[uint8_t(c)];
        if (u == 0 && c != 0) u = '?';
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string benchRtf(size_t bytes) { return makeRtf(bytes); }

const BenchInputs& benchInputs() {
    // Made by the first caller and kept to the end of the process, so pointers into the inputs
    // stay good between benchmarks.
    static const BenchInputs inputs = makeInputs();
    return inputs;
}

// A text shorter than the sample is returned whole.
std::string samplePrefix(const std::string& text) { return text.substr(0, kSamplePrefix); }
