/*
 * Keeps one search per main window in its FindState, which must outlive the modeless dialog that
 * writes into it. The dialog's messages compile the phrase into a pattern when it or the flags
 * changed, and then, like F3 and Shift+F3, go through searchFrom, which picks the start, searches,
 * stores the match and jumps to it. A match length of 0 means there is no match to go on from.
 * With no main window record, the functions called from outside do nothing or give zeros.
 */
#include "app/find_win.h"

#include <commdlg.h>

#include <cstdlib>
#include <cstring>

#include "app/main_record_win.h"
#include "app/navigation_win.h"
#include "base/app_state_win.h"
#include "base/system_libraries_win.h"
#include "view/match_mark_win.h"
#include "view/text_search.h"
#include "view/view_records_win.h"

namespace {

// The main window's, while there is one.
FindState* findState() {
    MainRecord* record = mainRecord();
    return record ? &record->find : nullptr;
}

// The display text as UTF-16 units.
struct Units {
    const char16_t* units = nullptr;
    uint32_t length = 0;
};

Units unitsOf(const char16_t* text, uint32_t length) { return {text, length}; }

// "The text ... was not found." with the phrase, in the program's message box.
void tellNotFound(const FindState& find) {
    static const wchar_t kBefore[] = L"Текст «", kAfter[] = L"» не найден.";
    // The fixed words take 7 + 12 characters and the terminator one, 20 in all, so 32 leaves room
    // beside the longest phrase.
    wchar_t text[kMaxSearchPhrase + 32];
    lstrcpyW(text, kBefore);
    lstrcatW(text, find.phrase);
    lstrcatW(text, kAfter);
    wchar_t caption[64];
    MultiByteToWideChar(1251, 0, kMessageCaption, -1, caption, 64);
    MessageBoxW(find.dialog ? find.dialog : appState.mainWindow, text, caption, MB_OK | MB_ICONINFORMATION);
}

void searchFrom(FindState& find, bool backward) {
    if (!viewState.documentReady || !find.patternReady) return;
    Units text = unitsOf(documentText.text, documentText.textLength);
    if (!text.units) return;
    uint32_t from = 0;
    // The stored offset counts only in the text block it was found in. A match at 120 sends a
    // forward search on from 121, so that it is not found again, and a backward one from 120.
    if (find.matchLength != 0 && find.matchBlock == documentText.textBlock && find.matchStart < text.length) {
        from = backward ? find.matchStart : find.matchStart + 1;
    } else {
        from = viewState.topLineOffset.load();
        if (from > text.length) from = 0;
    }
    SearchMatch m = findText(find.pattern, text.units, text.length, from, backward);
    // Nothing found leaves the stored match untouched, so a later search can still go on from it.
    if (m.length == 0) {
        tellNotFound(find);
        return;
    }
    find.matchStart = m.start;
    find.matchLength = m.length;
    find.matchBlock = documentText.textBlock;
    jumpTo(m.start, JumpPlace::ReadingPosition);
    markMatch(m.start, m.length);
}

}  // namespace

UINT findDialogMessage() {
    const FindState* find = findState();
    return find ? find->message : 0;
}

HWND findDialogWindow() {
    const FindState* find = findState();
    return find ? find->dialog : nullptr;
}

void lastFindMatch(uint32_t* start, uint32_t* length) {
    const FindState* find = findState();
    *start = find ? find->matchStart : 0;
    *length = find && find->matchBlock == documentText.textBlock ? find->matchLength : 0;
}

void forgetFindMatch() {
    // The pattern stays, so F3 looks for the same phrase in the new document, starting from the
    // view's top line.
    if (FindState* find = findState()) find->matchLength = 0;
}

void findCommand() {
    FindState* find = findState();
    if (!find) return;
    if (find->dialog) {
        SetForegroundWindow(find->dialog);
        SetFocus(find->dialog);
        return;
    }
    if (!find->message) find->message = RegisterWindowMessageW(FINDMSGSTRINGW);
    FINDREPLACEW& request = find->request;
    request.lStructSize = sizeof request;
    request.hwndOwner = appState.mainWindow;
    request.lpstrFindWhat = find->phrase;
    request.wFindWhatLen = sizeof find->phrase / sizeof find->phrase[0];
    request.Flags |= FR_DOWN;
    find->dialog = late::FindTextW(&request);
}

void findAgainCommand(bool backward) {
    FindState* find = findState();
    if (!find) return;
    if (!find->patternReady) {
        findCommand();
        return;
    }
    searchFrom(*find, backward);
}

LRESULT onFindDialogMessage(LPARAM lParam) {
    FindState* find = findState();
    if (!find) return 0;
    const auto* request = reinterpret_cast<const FINDREPLACEW*>(lParam);
    if (request->Flags & FR_DIALOGTERM) {
        // The dialog is closing itself; a handle kept here would make Ctrl+F try to focus a dead
        // window instead of opening a new dialog.
        find->dialog = nullptr;
        return 0;
    }
    if (!(request->Flags & FR_FINDNEXT)) return 0;
    DWORD flags = request->Flags & (FR_MATCHCASE | FR_WHOLEWORD);
    if (!find->patternReady || flags != find->patternFlags ||
        lstrcmpW(find->patternPhrase, find->phrase) != 0) {
        uint32_t length = uint32_t(lstrlenW(find->phrase));
        find->patternReady =
            compileSearch(reinterpret_cast<const char16_t*>(find->phrase), length,
                          (flags & FR_MATCHCASE) != 0, (flags & FR_WHOLEWORD) != 0, &find->pattern);
        lstrcpynW(find->patternPhrase, find->phrase, kMaxSearchPhrase + 1);
        find->patternFlags = flags;
        // A new phrase starts from the top line. The direction is not among the compared flags, so
        // changing only that goes on from the last match.
        find->matchLength = 0;
        if (!find->patternReady) return 0;
    }
    searchFrom(*find, (request->Flags & FR_DOWN) == 0);
    return 0;
}
