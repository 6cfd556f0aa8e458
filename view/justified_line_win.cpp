/*
 * Turns a range of the document text into a line justified to a width, with its advances in the
 * caller's LineAdvances. That buffer is reused from line to line, so a result must be used before
 * the next call overwrites them, and releaseLineAdvances ends its use. The returned line points
 * into documentText and owns nothing.
 */
#include "view/justified_line_win.h"

#include <cstdlib>

#include "view/hyphen_break.h"
#include "view/hyphenation_win.h"
#include "view/justify.h"
#include "view/layout.h"
#include "view/unit_rules.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

// Old advances are dropped, not copied, since each line is measured afresh; on failure the old
// buffer and capacity stay usable.
bool reserveAdvances(LineAdvances& scratch, uint32_t count) {
    if (count <= scratch.capacity) return true;
    uint32_t capacity = count < 1024 ? 1024 : count;
    if (capacity > SIZE_MAX / sizeof(int32_t)) return false;
    auto* grown = static_cast<int32_t*>(malloc(capacity * sizeof(int32_t)));
    if (!grown) return false;
    free(scratch.advances);
    scratch.advances = grown;
    scratch.capacity = capacity;
    return true;
}

}  // namespace

JustifiedLine justifyShownLine(LineAdvances& scratch, uint32_t start, uint32_t end, bool lastLine) {
    return justifyLineTo(scratch, start, end, lastLine, textWidth(viewState));
}

JustifiedLine justifyLineTo(LineAdvances& scratch, uint32_t start, uint32_t end, bool lastLine,
                            int32_t width) {
    const char16_t* line = documentText.text + start;
    uint32_t length = end - start;
    bool natural = lastLine;
    // A closing "\r\n" is left out: 12 units become 10, and the line is treated like a last one.
    if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
        length -= 2;
        natural = true;
    }
    // Without memory the line is cut to what the old buffer holds, possibly nothing.
    if (!reserveAdvances(scratch, length)) length = scratch.capacity;
    // A line that ends inside a word is justified to the width less its hyphen's.
    bool adds = !natural && viewHandles.hyphenation.on &&
                endsInsideWord(documentText.text, documentText.textLength, end);
    if (adds) width -= unitWidth(viewHandles.charWidths, kHyphenMinus);
    justifyLine(line, length, natural, viewHandles.charWidths, width, scratch.advances);
    return JustifiedLine{line, length, lineShowsHyphen(line, length, natural), adds};
}

void releaseLineAdvances(LineAdvances& scratch) {
    free(scratch.advances);
    scratch = LineAdvances();
}
