#include "import/rtf_text.h"

namespace {

inline bool isIndent(uint8_t c) { return c == ' ' || c == '\t'; }

// The headings' offsets, from the plain text's to the laid-out text's, paragraph by paragraph: a
// heading starts at a paragraph's start and ends at a paragraph's end (before its CR LF). Between the
// two its titleLength holds its end in the plain text.
void paragraphStarts(HeadingList* list, uint32_t& next, uint32_t plainAt, uint32_t outAt) {
    for (; list && next < list->count && list->entries[next].offset <= plainAt; ++next) {
        HeadingEntry& h = list->entries[next];
        h.titleLength += h.offset;  // its end in the plain text, until its paragraph ends
        h.offset = outAt;
    }
}

void paragraphEnds(HeadingList* list, uint32_t started, uint32_t& next, uint32_t plainAt, uint32_t outAt) {
    for (; list && next < started && list->entries[next].titleLength <= plainAt; ++next) {
        HeadingEntry& h = list->entries[next];
        h.titleLength = outAt - h.offset;
    }
}

}  // namespace

uint32_t layoutRtfPlainText(const uint8_t* plain, uint32_t length, OutputBlock& out, HeadingList* headings) {
    if (length == 0) {
        plain = kCrLf;
        length = sizeof kCrLf;
    }
    const uint8_t* end = plain + length;
    const uint8_t* at = plain;
    uint32_t started = 0, ended = 0;
    paragraphStarts(headings, started, 0, out.length);
    if (!isIndent(*at) && !putSmall(out, kFourSpaces, sizeof kFourSpaces)) return out.length;
    while (!out.failed) {
        const uint8_t* stop = at;
        while (stop < end && *stop != '\t' && !(*stop == '\r' && stop + 1 < end && stop[1] == '\n')) ++stop;
        auto segment = uint32_t(stop - at);
        if (stop < end && *stop == '\t') {
            if (!putTabbedSegment(out, at, segment)) break;
            at = stop + 1;
            continue;
        }
        if (!putRun(out, at, withoutTrailingSpaces(at, segment))) break;
        paragraphEnds(headings, started, ended, uint32_t(stop - plain), out.length);
        if (stop == end || !putSmall(out, kCrLf, sizeof kCrLf)) break;
        at = stop + 2;
        paragraphStarts(headings, started, uint32_t(at - plain), out.length);
        if (at < end && !isIndent(*at) && !putSmall(out, kFourSpaces, sizeof kFourSpaces)) break;
        if (at == end) break;
    }
    // A text cut short (memory ran out) keeps only the headings it holds whole.
    if (headings) headings->count = ended;
    return out.length;
}
