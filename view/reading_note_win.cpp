/*
 * Describes the reading position in words, finding the chapter by the top line's last offset in
 * viewHandles.chapters. readingNote builds its text in the caller's buffer by appending: first the
 * optional title and percentage, then the time to the chapter's end where it applies, then the
 * time to the text's end. Both times come from the lines left, turned into pixels and then into
 * seconds at the present tick period.
 */
#include "view/reading_note_win.h"

#include <windows.h>

#include <cwchar>

#include "base/app_state_win.h"
#include "view/autoscroll.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/navigation.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

// The offset chapters are looked up by: the last of the top line, so that a chapter whose title
// begins after the line's indent counts from its line on.
uint32_t topLineLast() {
    uint32_t first = viewState.firstLine;
    uint32_t start = lineStart(viewState.lineTable, first);
    uint32_t end = lineEnd(viewState.lineTable, first, documentText.textLength);
    // A line covering offsets 40 .. 57 gives 57, so a title starting at 44 already counts. An
    // empty line gives its start, not an offset before it.
    return end > start ? end - 1 : start;
}

void append(wchar_t* out, size_t size, const wchar_t* piece) {
    // `out` must already be terminated. A piece that does not fit is cut, with one unit kept for
    // the zero.
    size_t n = wcslen(out);
    while (*piece && n + 1 < size) out[n++] = *piece++;
    out[n] = 0;
}

void appendDuration(wchar_t* out, size_t size, uint32_t seconds) {
    char16_t d[16];
    formatDuration(seconds, d);
    wchar_t w[16];
    for (int i = 0; i < 16; i++) w[i] = wchar_t(d[i]);
    append(out, size, w);
}

}  // namespace

const char16_t* currentChapterTitle() {
    const Chapters& chapters = viewHandles.chapters;
    if (!viewState.documentReady || viewState.lineCount == 0) return chapterTitle(chapters, -1);
    return chapterTitle(chapters, chapterIndexAt(chapters, topLineLast()));
}

void readingNote(bool whereAmI, wchar_t* out, size_t size) {
    const Chapters& chapters = viewHandles.chapters;
    out[0] = 0;
    if (!viewState.documentReady || viewState.lineCount == 0 || size == 0) return;
    uint32_t first = viewState.firstLine;
    uint32_t top = lineStart(viewState.lineTable, first);
    int32_t chapter = chapterIndexAt(chapters, topLineLast());
    if (whereAmI) {
        const char16_t* title = chapterTitle(chapters, chapter);
        if (*title) {
            append(out, size, reinterpret_cast<const wchar_t*>(title));
            append(out, size, L" · ");
        }
        // The product is 64-bit because top * 100 would overflow 32 bits in a text of more than
        // about 42.9 million units.
        uint32_t percent =
            documentText.textLength ? uint32_t(uint64_t(top) * 100 / documentText.textLength) : 0;
        wchar_t number[16];
        swprintf(number, 16, L"%u%%", percent);
        append(out, size, number);
        append(out, size, L" · ");
    }
    uint32_t period = tickPeriodFor(viewState.scrollMode, viewState.speed, appState.maxTimerPeriod);
    // The lines from the top one to the chapter's end and to the text's end, at the present speed.
    uint32_t chapterLine =
        lineForOffset(viewState.lineTable, chapterEnd(chapters, chapter, documentText.textLength));
    // A chapter end at or above the top line counts as no distance, where the unsigned subtraction
    // would wrap.
    uint64_t toChapter = uint64_t(chapterLine > first ? chapterLine - first : 0) * viewState.lineHeight;
    uint64_t toEnd = uint64_t(viewState.lineCount - first) * viewState.lineHeight;
    // The chapter's time is left out when there is no current chapter, or when its end is not
    // before the end of the text and would add nothing to the time that follows.
    if (chapters.count && chapter >= 0 && chapterLine < viewState.lineCount) {
        append(out, size, L"до конца главы ");
        appendDuration(out, size, secondsForPixels(toChapter, period, viewState.dpi));
        append(out, size, L" · ");
    }
    append(out, size, L"до конца текста ");
    appendDuration(out, size, secondsForPixels(toEnd, period, viewState.dpi));
}
