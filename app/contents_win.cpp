/*
 * Presents the document's table of contents in two forms, both drawn from documentContents.shown
 * with titles cleaned by entryTitle. The dialog lists the entries in their own order, so a row's
 * number is the entry's index, and jumps to the chosen one. makeChapters builds
 * viewHandles.chapters, sorted by place in the text with one title for each place, which other
 * code such as bookmarkNameAt searches by offset. That copy does not follow the contents by
 * itself: makeChapters has to run again when they change.
 */
#include "app/contents_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "app/navigation_win.h"
#include "import/contents.h"
#include "import/cp1251.h"
#include "import/contents_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "base/app_state_win.h"
#include "view/view_handles_win.h"
#include "view/line_table.h"
#include "view/position_win.h"
#include "view/reading_note_win.h"
#include "view/view_records_win.h"

namespace {

constexpr uint32_t kTitleUnits = 160;  // of a title as listed and shown
constexpr uint32_t kIndentUnits = 4;   // per level below the top

// The unit's size decides at compile time: two-byte text is taken as it is, one-byte text goes
// through the 1251 table.
template <typename T> char16_t unitAt(T* text, uint32_t i) {
    if constexpr (sizeof(T) == 2) {
        return char16_t(text[i]);
    } else {
        return char16_t(kUnicodeOf1251.unit[uint8_t(text[i])]);
    }
}

// Entry i's title, its line ends and runs of blanks as single spaces, zero-terminated in out.
uint32_t entryTitle(uint32_t i, wchar_t* out, uint32_t size) {
    const Contents& shown = documentContents.shown;
    const ContentsEntry& e = shown.entries[i];
    uint32_t n = 0;
    if (e.label != kNoLabel) {
        // The count includes the terminator, hence the -1 below; a label that does not fit gives 0
        // and so an empty title.
        int got = MultiByteToWideChar(CP_UTF8, 0, shown.labels + e.label, -1, out, int(size));
        n = got > 0 ? uint32_t(got - 1) : 0;
    } else {
        uint32_t end = contentsTitleEnd(shown, i);
        if (end > documentText.textLength) end = documentText.textLength;
        // One unit is kept back for the terminator.
        for (uint32_t k = contentsStart(shown, i); k < end && n + 1 < size; k++) {
            char16_t c = unitAt(documentText.text, k);
            bool blank = c == u' ' || c == u'\r' || c == u'\n' || c == u'\t';
            // Drops leading and repeated blanks: "  Part\r\n One" becomes "Part One".
            if (blank && (n == 0 || out[n - 1] == L' ')) continue;
            out[n++] = blank ? L' ' : wchar_t(c);
        }
        while (n > 0 && out[n - 1] == L' ') n--;
    }
    out[n] = 0;
    return n;
}

// The entry the top line belongs to, or a negative number when there is none.
int32_t currentEntry() {
    const Contents& shown = documentContents.shown;
    if (!viewState.lineCount) return -1;
    // The last unit of the top line: a chapter whose title begins after its indent counts from there.
    uint32_t first = viewState.firstLine;
    uint32_t start = lineStart(viewState.lineTable, first);
    uint32_t end = lineEnd(viewState.lineTable, first, documentText.textLength);
    return chapterAt(shown, end > start ? end - 1 : start);
}

void fillContents(HWND dialog) {
    const Contents& shown = documentContents.shown;
    HWND list = GetDlgItem(dialog, IDC_CONTENTS_LIST);
    for (uint32_t i = 0; i < shown.count; i++) {
        wchar_t line[kIndentUnits * kMaxContentsLevel + kTitleUnits];
        // Levels must lie between 1 and kMaxContentsLevel for the buffer to hold the line: level 3
        // is indented by 8 blanks, while level 0 would wrap round to a huge count.
        uint32_t indent = kIndentUnits * (shown.entries[i].level - 1u);
        for (uint32_t k = 0; k < indent; k++) line[k] = L' ';
        entryTitle(i, line + indent, kTitleUnits);
        SendMessageW(list, LB_ADDSTRING, 0, LPARAM(line));
    }
    int32_t current = currentEntry();
    SendMessageW(list, LB_SETCURSEL, WPARAM(current < 0 ? 0 : current), 0);
}

INT_PTR CALLBACK contentsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    const Contents& shown = documentContents.shown;
    switch (message) {
    case WM_INITDIALOG: fillContents(dialog); return TRUE;
    case WM_COMMAND: {
        WORD id = LOWORD(wParam);
        if (id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (id == IDOK || (id == IDC_CONTENTS_LIST && HIWORD(wParam) == LBN_DBLCLK)) {
            auto i = int32_t(SendDlgItemMessageW(dialog, IDC_CONTENTS_LIST, LB_GETCURSEL, 0, 0));
            // With no row selected the list gives -1, and the dialog stays open.
            if (i < 0 || uint32_t(i) >= shown.count) return TRUE;
            EndDialog(dialog, 1);
            jumpTo(contentsStart(shown, uint32_t(i)), JumpPlace::Top);
            return TRUE;
        }
        break;
    }
    }
    return FALSE;
}

}  // namespace

void contentsCommand() {
    const Contents& shown = documentContents.shown;
    // A list still being built is refused like an empty one, with a beep.
    if (!viewState.documentReady || shown.count == 0 || !shown.finished) {
        MessageBeep(MB_ICONINFORMATION);
        return;
    }
    DialogBoxParamW(appState.instance, MAKEINTRESOURCEW(IDD_CONTENTS), appState.mainWindow, contentsProc, 0);
}

namespace {

void gatherChapters() {
    Chapters& chapters = viewHandles.chapters;
    const Contents& shown = documentContents.shown;
    // The old list goes first, so unfinished contents or a failed allocation leave no chapters,
    // not stale ones.
    releaseChapters(chapters);
    uint32_t count = shown.finished ? shown.count : 0;
    if (count == 0) return;
    // The entries in text order; of those at one place the last (the deepest) stands.
    auto* order = static_cast<uint32_t*>(std::malloc(size_t(count) * sizeof(uint32_t)));
    chapters.starts = static_cast<uint32_t*>(std::malloc(size_t(count) * sizeof(uint32_t)));
    chapters.titleAt = static_cast<uint32_t*>(std::malloc(size_t(count) * sizeof(uint32_t)));
    // Each title takes at most kTitleUnits with its terminator, so the packed titles cannot
    // outgrow this block.
    chapters.titles = static_cast<char16_t*>(std::malloc(size_t(count) * kTitleUnits * sizeof(char16_t)));
    if (!order || !chapters.starts || !chapters.titleAt || !chapters.titles) {
        std::free(order);
        releaseChapters(chapters);
        return;
    }
    for (uint32_t i = 0; i < count; i++) order[i] = i;
    // The sort must be stable: entries at one place keep their order, which is what makes the last
    // of them the deepest.
    std::stable_sort(order, order + count, [](uint32_t a, uint32_t b) {
        return contentsStart(documentContents.shown, a) < contentsStart(documentContents.shown, b);
    });
    uint32_t n = 0, used = 0;
    for (uint32_t k = 0; k < count; k++) {
        uint32_t start = contentsStart(shown, order[k]);
        // Steps back over the previous entry at the same place and reuses its title room: starts
        // 0, 500, 500, 900 end as three chapters, the second 500 replacing the first.
        if (n > 0 && chapters.starts[n - 1] == start) {
            n--;
            used = chapters.titleAt[n];
        }
        chapters.starts[n] = start;
        chapters.titleAt[n] = used;
        auto* title = reinterpret_cast<wchar_t*>(chapters.titles + used);
        // The length comes without the terminator, so 1 is added to start the next title behind
        // it.
        used += entryTitle(order[k], title, kTitleUnits) + 1;
        n++;
    }
    chapters.count = n;
    std::free(order);
}

}  // namespace

// The chapters are rebuilt before the position is shown, since its title is looked up in them.
void makeChapters() {
    gatherChapters();
    showPosition();  // the chapter's title beside the percentage
}
