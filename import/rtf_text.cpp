/*
 * Makes one pass over the text, cutting it at tabs and CR LF pairs, and stops once the output
 * block refuses a write.
 */
#include "import/rtf_text.h"

namespace {

inline bool isIndent(uint8_t c) { return c == ' ' || c == '\t'; }

}  // namespace

uint32_t layoutRtfPlainText(const uint8_t* plain, uint32_t length, OutputBlock& out) {
    if (length == 0) {
        plain = kCrLf;
        length = sizeof kCrLf;
    }
    const uint8_t* end = plain + length;
    const uint8_t* at = plain;
    if (!isIndent(*at) && !putSmall(out, kFourSpaces, sizeof kFourSpaces)) return out.length;
    while (!out.failed) {
        // A CR with no LF after it stays in the segment as ordinary text.
        const uint8_t* stop = at;
        while (stop < end && *stop != '\t' && !(*stop == '\r' && stop + 1 < end && stop[1] == '\n')) ++stop;
        auto segment = uint32_t(stop - at);
        if (stop < end && *stop == '\t') {
            if (!putTabbedSegment(out, at, segment)) break;
            at = stop + 1;
            continue;
        }
        if (!putRun(out, at, withoutTrailingSpaces(at, segment)) || stop == end) break;
        if (!putSmall(out, kCrLf, sizeof kCrLf)) break;
        at = stop + 2;
        if (at < end && !isIndent(*at) && !putSmall(out, kFourSpaces, sizeof kFourSpaces)) break;
        // Text ending in CR LF stops here, so no indent follows its last paragraph end.
        if (at == end) break;
    }
    return out.length;
}
