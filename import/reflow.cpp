#include "import/reflow.h"

#include <cstdlib>

#include "settings/byte_words.h"

namespace {

constexpr uint32_t kIndentShare = 16;  // one indented line in this many makes indentation count
constexpr uint32_t kLongerLines = 5;   // at most this many lines longer than the dominant length

// Ends of segments: tab, CR and LF.
constexpr struct StopBytes {
    bool stop[256];
} kStops = [] {
    StopBytes t = {};
    t.stop['\t'] = t.stop['\r'] = t.stop['\n'] = true;
    return t;
}();

// The next tab, CR or LF at or after `from`, or `end`. Eight bytes at a time while none of them is
// below 0E (text rarely holds a control character besides these three), then byte by byte.
inline const uint8_t* segmentEnd(const uint8_t* from, const uint8_t* end) {
    for (;;) {
        while (end - from >= 8) {
            if (bytesBelow(loadWord(from), 0x0E)) break;
            from += 8;
        }
        const uint8_t* stop = end - from >= 8 ? from + 8 : end;
        while (from < stop && !kStops.stop[*from]) ++from;
        if (from < stop || from == end) return from;
    }
}

inline bool isIndent(uint8_t c) { return c == ' ' || c == '\t'; }
inline bool isLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// Sentence ends, tested on the raw byte whatever the code page (0x85 is the Windows-1251 ellipsis).
inline bool endsSentence(uint8_t c) {
    return c == '.' || c == '!' || c == '?' || c == 0x85 || c == ':' || c == ';';
}

// The bytes of the line end at `p` (a CR or an LF of the text): two for CR LF, one for a lone CR or LF.
inline uint32_t lineEndLength(const uint8_t* p, const uint8_t* end) {
    return *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
}

// The lines of a sample as its CR LF twin has them in its first `limit` bytes: `twinAt` is where the
// next line starts in the twin, every line end before it counted as two bytes.
struct SampleLines {
    const uint8_t* at;
    const uint8_t* end;
    uint32_t limit;
    uint64_t twinAt = 0;

    // The next line's length, and whether an indented line follows it; false when there is none.
    bool next(uint32_t& length, bool& indentFollows) {
        const uint8_t* lineEnd = at;
        while (lineEnd < end && !isLineEnd(*lineEnd)) ++lineEnd;
        if (lineEnd == end) return false;  // the last piece is no line
        length = uint32_t(lineEnd - at);
        twinAt += uint64_t(length) + 2;
        if (twinAt > limit) return false;  // the twin's sample ends inside this line or its CR LF
        at = lineEnd + lineEndLength(lineEnd, end);
        indentFollows = at < end && twinAt < limit && isIndent(*at);
        return true;
    }
};

}  // namespace

TextLayoutHints computeLayoutHints(const uint8_t* sample, uint32_t length, uint32_t limit) {
    TextLayoutHints hints;
    const uint8_t* end = sample + length;
    uint32_t nonEmpty = 0, indented = 0, longest = 0;
    uint32_t lineLength;
    bool indentFollows;
    for (SampleLines lines = {sample, end, limit}; lines.next(lineLength, indentFollows);) {
        if (lineLength) ++nonEmpty;
        if (lineLength > longest) longest = lineLength;
        if (indentFollows) ++indented;
    }
    if (nonEmpty == 0) return hints;
    hints.indentedParagraphs = indented >= nonEmpty / kIndentShare;

    auto* counts = static_cast<uint32_t*>(std::calloc(size_t(longest) + 1, sizeof(uint32_t)));
    if (!counts) return hints;
    for (SampleLines lines = {sample, end, limit}; lines.next(lineLength, indentFollows);)
        ++counts[lineLength];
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

uint32_t reflowPlainText(const uint8_t* raw, uint32_t length, const TextLayoutHints& hints, OutputBlock& out,
                         Contents* contents) {
    const uint8_t* end = raw + length;
    const uint8_t* at = raw;
    bool afterEmpty = true;  // the line follows an empty line (or starts the text)
    while (!out.failed) {
        // One segment: up to the next tab, line end or the end of the text.
        const uint8_t* stop = segmentEnd(at, end);
        auto segment = uint32_t(stop - at);

        if (stop < end && *stop == '\t') {
            if (!putTabbedSegment(out, at, segment)) break;
            afterEmpty = false;
            at = stop + 1;
            continue;
        }

        uint32_t trimmed = withoutTrailingSpaces(at, segment);
        if (stop == end) {
            putRun(out, at, trimmed);
            break;
        }

        // Ended by a line end: CR LF, or a lone CR or LF.
        const uint8_t* next = stop + lineEndLength(stop, end);
        bool nextEmpty = next < end && isLineEnd(*next);
        bool paragraphEnd;
        if (segment == 0) {
            paragraphEnd = true;
        } else {
            uint32_t lineStart = out.length;
            if (!putRun(out, at, trimmed)) break;
            if (contents && afterEmpty && nextEmpty) noteStandaloneLine(*contents, lineStart, out.length);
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
        afterEmpty = segment == 0;
        at = next;
    }
    return out.length;
}
