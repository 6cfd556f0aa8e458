#include "import/reflow.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kIndentShare = 16;  // one indented line in this many makes indentation count
constexpr uint32_t kLongerLines = 5;   // at most this many lines longer than the dominant length

// Ends of segments: tab and CR (a CR is a line break only with its LF).
constexpr struct StopBytes {
    bool stop[256];
} kStops = [] {
    StopBytes t = {};
    t.stop['\t'] = t.stop['\r'] = true;
    return t;
}();

inline bool isIndent(uint8_t c) { return c == ' ' || c == '\t'; }

// Sentence ends, tested on the raw byte whatever the code page (0x85 is the Windows-1251 ellipsis).
inline bool endsSentence(uint8_t c) {
    return c == '.' || c == '!' || c == '?' || c == 0x85 || c == ':' || c == ';';
}

// The next CR LF at or after `from`, or `end`.
inline const uint8_t* nextLineBreak(const uint8_t* from, const uint8_t* end) {
    while (from < end) {
        const auto* cr = static_cast<const uint8_t*>(std::memchr(from, '\r', size_t(end - from)));
        if (!cr) return end;
        if (cr + 1 < end && cr[1] == '\n') return cr;
        from = cr + 1;
    }
    return end;
}

}  // namespace

TextLayoutHints computeLayoutHints(const uint8_t* sample, uint32_t length) {
    TextLayoutHints hints;
    const uint8_t* end = sample + length;
    uint32_t nonEmpty = 0, indented = 0, longest = 0;
    for (const uint8_t* line = sample;;) {
        const uint8_t* lineEnd = nextLineBreak(line, end);
        if (lineEnd == end) break;  // the last piece is no line
        auto lineLength = uint32_t(lineEnd - line);
        if (lineLength) ++nonEmpty;
        if (lineLength > longest) longest = lineLength;
        line = lineEnd + 2;
        if (line < end && isIndent(*line)) ++indented;
    }
    if (nonEmpty == 0) return hints;
    hints.indentedParagraphs = indented >= nonEmpty / kIndentShare;

    auto* counts = static_cast<uint32_t*>(std::calloc(size_t(longest) + 1, sizeof(uint32_t)));
    if (!counts) return hints;
    for (const uint8_t* line = sample;;) {
        const uint8_t* lineEnd = nextLineBreak(line, end);
        if (lineEnd == end) break;
        ++counts[lineEnd - line];
        line = lineEnd + 2;
    }
    uint32_t longer = 0;
    for (uint32_t l = longest; l >= 1; --l) {
        if (!counts[l]) continue;
        if (counts[l] >= nonEmpty / 2) {
            hints.dominantLength = l;
            hints.fixedWidth = true;
            break;
        }
        longer += counts[l];
        if (longer > kLongerLines) break;
    }
    std::free(counts);
    return hints;
}

uint32_t reflowPlainText(const uint8_t* raw, uint32_t length, const TextLayoutHints& hints, OutputBlock& out) {
    const uint8_t* end = raw + length;
    const uint8_t* at = raw;
    while (!out.failed) {
        // One segment: up to the next tab, CR LF or the end of the text.
        const uint8_t* stop = at;
        for (;;) {
            while (stop < end && !kStops.stop[*stop]) ++stop;
            if (stop == end || *stop == '\t' || (stop + 1 < end && stop[1] == '\n')) break;
            ++stop;  // a lone CR is an ordinary byte
        }
        auto segment = uint32_t(stop - at);

        if (stop < end && *stop == '\t') {
            if (!putTabbedSegment(out, at, segment)) break;
            at = stop + 1;
            continue;
        }

        uint32_t trimmed = withoutTrailingSpaces(at, segment);
        if (stop == end) {
            putRun(out, at, trimmed);
            break;
        }

        // Ended by a line break.
        const uint8_t* next = stop + 2;
        bool nextEmpty = next + 1 < end && next[0] == '\r' && next[1] == '\n';
        bool paragraphEnd;
        if (segment == 0) {
            paragraphEnd = true;
        } else {
            if (!putRun(out, at, trimmed)) break;
            paragraphEnd = nextEmpty || (hints.fixedWidth && trimmed < hints.dominantLength) ||
                           (!hints.indentedParagraphs && trimmed && endsSentence(at[trimmed - 1])) ||
                           (next < end && isIndent(*next));
        }
        if (!reserveOutput(out, kSmallWrite)) break;
        if (paragraphEnd) {
            putBytes(out, kCrLf, sizeof kCrLf);
        } else {
            putByte(out, ' ');
        }
        at = next;
    }
    return out.length;
}
