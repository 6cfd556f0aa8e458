#include "import/paragraphs.h"

#include <cstring>

#include "import/xml_scan.h"

namespace {

inline bool isWhite(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The paragraph opened before its first text: an empty line first for a heading, then the indent, and
// the separators of the row's cells left empty so far.
bool openParagraph(ParagraphWriter& w) {
    OutputBlock& out = *w.out;
    if (!w.open) {
        if (!reserveOutput(out, kSmallWrite)) return false;
        // A heading stands after an empty line, unless one is there already.
        bool blank = out.length < 4 || std::memcmp(out.data + out.length - 4, "\r\n\r\n", 4) == 0;
        if (w.level && w.rowDepth == 0 && !blank) putBytes(out, kCrLf, sizeof kCrLf);
        putBytes(out, kFourSpaces, sizeof kFourSpaces);
        w.textStart = out.length;
        w.open = true;
        w.space = false;
    }
    for (; w.separators; --w.separators)
        if (!putSmall(out, kFourSpaces, sizeof kFourSpaces)) return false;
    if (w.space) {
        w.space = false;
        if (!putSmall(out, reinterpret_cast<const uint8_t*>(" "), 1)) return false;
    }
    return true;
}

// Where a run of text stops, for each mode (bit 0: white space collapses, bit 1: entities are
// decoded): at a tab, CR or LF always, at a space when white space collapses, at an "&" when entities
// are decoded. Plain spaces are written with the words around them.
constexpr struct StopTables {
    bool stop[4][256];
} kStops = [] {
    StopTables t = {};
    for (uint32_t mode = 0; mode < 4; ++mode) {
        t.stop[mode][uint8_t('\t')] = t.stop[mode][uint8_t('\r')] = t.stop[mode][uint8_t('\n')] = true;
        t.stop[mode][uint8_t(' ')] = (mode & 1) != 0;
        t.stop[mode][uint8_t('&')] = (mode & 2) != 0;
    }
    return t;
}();

void putText(ParagraphWriter& w, const uint8_t* text, uint32_t length, bool entities) {
    const uint8_t* p = text;
    const uint8_t* end = text + length;
    OutputBlock& out = *w.out;
    const bool* stops = kStops.stop[(w.collapse ? 1 : 0) | (entities ? 2 : 0)];
    while (p < end && !out.failed) {
        if (isWhite(*p)) {
            if (w.open && w.collapse) {
                w.space = true;
            } else if (w.open && (!openParagraph(w) || !putSmall(out, kFourSpaces, 1))) {
                return;
            }
            ++p;
            continue;
        }
        if (!openParagraph(w)) return;
        if (entities && *p == '&') {
            // An entity, or an "&" that starts none and stays as written.
            const uint8_t* at = p;
            uint32_t code = xmlReference(at, end);
            if (code) {
                putCodePoint(w, code);
                p = at;
            } else {
                putSmall(out, p, 1);
                ++p;
            }
            continue;
        }
        const uint8_t* stop = p + 1;
        while (stop < end && !stops[*stop]) ++stop;
        if (!putRun(out, p, uint32_t(stop - p))) return;
        p = stop;
    }
}

}  // namespace

void putParagraphText(ParagraphWriter& w, const uint8_t* text, uint32_t length) {
    putText(w, text, length, false);
}

void putXmlParagraphText(ParagraphWriter& w, const uint8_t* text, uint32_t length) {
    putText(w, text, length, true);
}

void putCodePoint(ParagraphWriter& w, uint32_t codePoint) {
    // A reference to a tab, CR or LF is white space like the character itself, never a line end.
    if (codePoint < 0x80 && isWhite(uint8_t(codePoint))) {
        putText(w, reinterpret_cast<const uint8_t*>(" "), 1, false);
    } else if (codePoint && openParagraph(w)) {
        putUtf8(*w.out, codePoint);
    }
}

void putSpaces(ParagraphWriter& w, uint32_t count) {
    if (!openParagraph(w)) return;
    static const uint8_t kSpaces[] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (count && !w.out->failed) {
        uint32_t n = count < sizeof kSpaces ? count : uint32_t(sizeof kSpaces);
        putSmall(*w.out, kSpaces, n);
        count -= n;
    }
}

void putLineBreak(ParagraphWriter& w) {
    // A table row is one paragraph, and a heading one line: a break there parts words only.
    if (w.rowDepth || w.level) {
        if (w.open) w.space = true;
        return;
    }
    if (!openParagraph(w)) return;
    OutputBlock& out = *w.out;
    out.length = w.textStart + withoutTrailingSpaces(out.data + w.textStart, out.length - w.textStart);
    if (!reserveOutput(out, kSmallWrite)) return;
    putBytes(out, kCrLf, sizeof kCrLf);
    putBytes(out, kFourSpaces, sizeof kFourSpaces);
}

void endParagraph(ParagraphWriter& w) {
    if (w.rowDepth) {
        if (w.open) w.space = true;
        w.level = 0;
        return;
    }
    uint8_t level = w.level;
    w.level = 0;
    w.space = false;
    if (!w.open) return;
    w.open = false;
    OutputBlock& out = *w.out;
    uint32_t length = withoutTrailingSpaces(out.data + w.textStart, out.length - w.textStart);
    out.length = w.textStart + length;
    if (!reserveOutput(out, kSmallWrite)) return;
    putBytes(out, kCrLf, sizeof kCrLf);
    if (level) {
        putBytes(out, kCrLf, sizeof kCrLf);
        // The title is the heading's last line: a paragraph that became a heading after a break
        // (damaged XML) keeps its earlier lines out of it.
        uint32_t title = w.textStart;
        for (uint32_t i = w.textStart; i + 1 < w.textStart + length; ++i)
            if (out.data[i] == '\r') title = i + 2 + sizeof kFourSpaces;
        uint32_t end = w.textStart + length;
        if (w.headings && title < end) addHeading(*w.headings, title, end - title, level);
    }
}

void beginRow(ParagraphWriter& w) {
    if (w.rowDepth++ == 0) {
        endParagraph(w);
        w.cells = 0;
        w.separators = 0;
    }
}

void beginCell(ParagraphWriter& w) {
    if (w.rowDepth != 1) return;
    if (w.cells++ > 0) {
        ++w.separators;
        w.space = false;
    }
}

void endRow(ParagraphWriter& w) {
    if (w.rowDepth == 0) return;
    if (--w.rowDepth == 0) {
        w.separators = 0;
        endParagraph(w);
    }
}
