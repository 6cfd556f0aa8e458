/*
 * Names a place in the text, stores it as a bookmark and runs the modal dialog over the stored
 * ones. The code works straight on settingsStore.bookmarks: a row's number in the list box serves
 * as the index into that array, so the list is refilled after a rename or a delete. Names are
 * UTF-8 in the store and UTF-16 in the controls, and are converted at each crossing. A chosen
 * bookmark leaves the dialog as an offset handed to jumpTo.
 */
#include "app/bookmarks_win.h"

#include <windows.h>

#include "app/navigation_win.h"
#include "import/cp1251.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "base/app_state_win.h"
#include "view/view_handles_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/reading_note_win.h"
#include "view/text_search.h"
#include "view/view_records_win.h"

namespace {

constexpr uint32_t kNameWords = 8;
constexpr uint32_t kNameUnits = 64;
constexpr uint32_t kTitleUnits = 48;  // of the chapter's title at the name's head

template <typename T> char16_t unitAt(T* text, uint32_t i) {
    if constexpr (sizeof(T) == 2) {
        return char16_t(text[i]);
    } else {
        // Through uint8_t, since a plain char above 0x7F may be negative and would index before
        // the table.
        return char16_t(kUnicodeOf1251.unit[uint8_t(text[i])]);
    }
}

// Rebuilds the list from the store and selects the row nearest to `selected`: after row 2 of rows
// 0 to 2 is deleted, row 1 is chosen; -1 becomes row 0.
void fillList(HWND dialog, int selected) {
    Bookmarks& bookmarks = settingsStore.bookmarks;
    HWND list = GetDlgItem(dialog, IDC_BOOKMARK_LIST);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (uint32_t i = 0; i < bookmarks.count; i++) {
        wchar_t name[kBookmarkNameSize];
        // A name that cannot be converted still gets its row, empty, so that the later rows keep
        // their indexes.
        if (!MultiByteToWideChar(CP_UTF8, 0, bookmarks.items[i].name, -1, name, kBookmarkNameSize))
            name[0] = 0;
        SendMessageW(list, LB_ADDSTRING, 0, LPARAM(name));
    }
    if (bookmarks.count) {
        if (selected >= int(bookmarks.count)) selected = int(bookmarks.count) - 1;
        SendMessageW(list, LB_SETCURSEL, WPARAM(selected < 0 ? 0 : selected), 0);
    }
    // LB_SETCURSEL sends no LBN_SELCHANGE of its own, so it is sent by hand to bring the name
    // field in step; with no bookmarks left this empties the field.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BOOKMARK_LIST, LBN_SELCHANGE), LPARAM(list));
}

int selection(HWND dialog) { return int(SendDlgItemMessageW(dialog, IDC_BOOKMARK_LIST, LB_GETCURSEL, 0, 0)); }

void showSelectedName(HWND dialog) {
    Bookmarks& bookmarks = settingsStore.bookmarks;
    int i = selection(dialog);
    wchar_t name[kBookmarkNameSize] = {};
    if (i >= 0 && uint32_t(i) < bookmarks.count)
        MultiByteToWideChar(CP_UTF8, 0, bookmarks.items[i].name, -1, name, kBookmarkNameSize);
    SetDlgItemTextW(dialog, IDC_BOOKMARK_NAME, name);
}

bool onBookmarkCommand(HWND dialog, WORD id, WORD code) {
    Bookmarks& bookmarks = settingsStore.bookmarks;
    int i = selection(dialog);
    // LB_GETCURSEL gives LB_ERR (-1) when no row is selected; rename, delete and jump then change
    // nothing.
    bool chosen = i >= 0 && uint32_t(i) < bookmarks.count;
    switch (id) {
    case IDCANCEL: EndDialog(dialog, 0); return true;
    case IDC_BOOKMARK_LIST:
        if (code == LBN_SELCHANGE) showSelectedName(dialog);
        // A double click goes on into IDOK and jumps as the button does.
        if (code != LBN_DBLCLK) return true;
        [[fallthrough]];
    case IDOK:
        if (!chosen) return true;
        EndDialog(dialog, 1);
        // EndDialog only marks the dialog for closing, so the jump runs before DialogBoxParamW
        // returns.
        jumpTo(bookmarks.items[i].offset, JumpPlace::Top);
        return true;
    case IDC_BOOKMARK_RENAME: {
        if (!chosen) return true;
        wchar_t name[kBookmarkNameSize] = {};
        GetDlgItemTextW(dialog, IDC_BOOKMARK_NAME, name, kBookmarkNameSize);
        // A UTF-16 unit takes at most three bytes in UTF-8, so any name read above fits.
        char utf8[kBookmarkNameSize * 3];
        if (!WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr)) utf8[0] = 0;
        renameBookmark(bookmarks, uint32_t(i), utf8);
        fillList(dialog, i);
        return true;
    }
    case IDC_BOOKMARK_DELETE:
        if (chosen) deleteBookmark(bookmarks, uint32_t(i));
        fillList(dialog, i);
        return true;
    }
    return false;
}

INT_PTR CALLBACK bookmarksProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // The limit counts UTF-16 units, the store bytes, up to three for a unit; hence the
        // division.
        SendDlgItemMessageW(dialog, IDC_BOOKMARK_NAME, EM_LIMITTEXT, kBookmarkNameSize / 3, 0);
        fillList(dialog, 0);
        return TRUE;
    case WM_COMMAND: return onBookmarkCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    }
    return FALSE;
}

}  // namespace

void bookmarkNameAt(uint32_t offset, char* out, uint32_t size) {
    const Chapters& chapters = viewHandles.chapters;
    // 116 units: 48 of title, 3 for the dash and its spaces, 64 of words and the terminator.
    wchar_t name[kTitleUnits + 3 + kNameUnits + 1];
    uint32_t n = 0, words = 0;
    bool inWord = false;
    // The chapter first (the one the line is in, counted from the line's last unit, as the view
    // names it), then a dash.
    if (viewState.lineCount) {
        uint32_t line = lineForOffset(viewState.lineTable, offset);
        uint32_t end = lineEnd(viewState.lineTable, line, documentText.textLength);
        const char16_t* title =
            chapterTitle(chapters, chapterIndexAt(chapters, end > offset ? end - 1 : offset));
        while (*title && n < kTitleUnits) name[n++] = wchar_t(*title++);
        if (n) {
            name[n++] = L' ';
            name[n++] = 0x2014;
            name[n++] = L' ';
        }
    }
    // Counted from behind the title, so a long title takes nothing from the words' 64 units.
    uint32_t limit = n + kNameUnits;
    for (uint32_t i = offset; i < documentText.textLength && n < limit; i++) {
        char16_t c = unitAt(documentText.text, i);
        if (c == u'\r' || c == u'\n') break;
        bool word = !isSearchSpace(c);
        // Words are counted as they begin: the ninth ends the loop before any of its letters is
        // copied.
        if (word && !inWord && ++words > kNameWords) break;
        // A blank at the name's head or after another space is dropped, the dash's space included,
        // so an indented line adds no gap.
        if (!word && (n == 0 || name[n - 1] == L' ')) {
            inWord = false;
            continue;
        }
        name[n++] = word ? wchar_t(c) : L' ';
        inWord = word;
    }
    while (n > 0 && name[n - 1] == L' ') n--;
    name[n] = 0;
    // A name that needs more than size bytes fails to convert and leaves out empty, not cut.
    if (!WideCharToMultiByte(CP_UTF8, 0, name, -1, out, int(size), nullptr, nullptr)) out[0] = 0;
}

void addBookmarkCommand() {
    Bookmarks& bookmarks = settingsStore.bookmarks;
    if (!viewState.documentReady || viewState.lineCount == 0) return;
    uint32_t offset = lineStart(viewState.lineTable, viewState.firstLine);
    char name[kBookmarkNameSize];
    bookmarkNameAt(offset, name, sizeof name);
    if (addBookmark(bookmarks, offset, name) < 0) MessageBeep(MB_ICONEXCLAMATION);
}

void bookmarksCommand() {
    if (!viewState.documentReady) return;
    DialogBoxParamW(appState.instance, MAKEINTRESOURCEW(IDD_BOOKMARKS), appState.mainWindow, bookmarksProc,
                    0);
}
