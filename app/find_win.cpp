#include "app/find_win.h"

#include <commdlg.h>

#include <cstdlib>
#include <cstring>

#include "app/navigation_win.h"
#include "base/app_state_win.h"
#include "view/match_mark_win.h"
#include "view/text_search.h"
#include "view/view_records_win.h"

namespace {

wchar_t findPhrase[kMaxSearchPhrase + 1] = {};
// The phrase and flags the pattern was made from: a new one starts again from the view.
wchar_t patternPhrase[kMaxSearchPhrase + 1] = {};
DWORD patternFlags = 0;
FINDREPLACEW findRequest = {};
HWND findDialog = nullptr;
UINT findMessage = 0;
SearchPattern pattern;
bool patternReady = false;
uint32_t matchStart = 0, matchLength = 0;
const void* matchBlock = nullptr;  // the text block the match is in

// The display text as UTF-16 units.
struct Units {
    const char16_t* units = nullptr;
    uint32_t length = 0;
};

Units unitsOf(const char16_t* text, uint32_t length) { return {text, length}; }

// "The text ... was not found." with the phrase, in the program's message box.
void tellNotFound() {
    static const wchar_t kBefore[] = L"Текст «", kAfter[] = L"» не найден.";
    wchar_t text[kMaxSearchPhrase + 32];
    lstrcpyW(text, kBefore);
    lstrcatW(text, findPhrase);
    lstrcatW(text, kAfter);
    wchar_t caption[64];
    MultiByteToWideChar(1251, 0, kMessageCaption, -1, caption, 64);
    MessageBoxW(findDialog ? findDialog : appState.mainWindow, text, caption, MB_OK | MB_ICONINFORMATION);
}

void searchFrom(bool backward) {
    if (!viewState.documentReady || !patternReady) return;
    Units text = unitsOf(documentText.text, documentText.textLength);
    if (!text.units) return;
    uint32_t from = 0;
    if (matchLength != 0 && matchBlock == documentText.textBlock && matchStart < text.length) {
        from = backward ? matchStart : matchStart + 1;
    } else {
        from = viewState.topLineOffset.load();
        if (from > text.length) from = 0;
    }
    SearchMatch m = findText(pattern, text.units, text.length, from, backward);
    if (m.length == 0) {
        tellNotFound();
        return;
    }
    matchStart = m.start;
    matchLength = m.length;
    matchBlock = documentText.textBlock;
    jumpTo(m.start, JumpPlace::ReadingPosition);
    markMatch(m.start, m.length);
}

}  // namespace

UINT findDialogMessage() { return findMessage; }
HWND findDialogWindow() { return findDialog; }

void lastFindMatch(uint32_t* start, uint32_t* length) {
    *start = matchStart;
    *length = matchBlock == documentText.textBlock ? matchLength : 0;
}

void forgetFindMatch() { matchLength = 0; }

void findCommand() {
    if (findDialog) {
        SetForegroundWindow(findDialog);
        SetFocus(findDialog);
        return;
    }
    if (!findMessage) findMessage = RegisterWindowMessageW(FINDMSGSTRINGW);
    findRequest.lStructSize = sizeof findRequest;
    findRequest.hwndOwner = appState.mainWindow;
    findRequest.lpstrFindWhat = findPhrase;
    findRequest.wFindWhatLen = sizeof findPhrase / sizeof findPhrase[0];
    findRequest.Flags |= FR_DOWN;
    findDialog = FindTextW(&findRequest);
}

void findAgainCommand(bool backward) {
    if (!patternReady) {
        findCommand();
        return;
    }
    searchFrom(backward);
}

LRESULT onFindDialogMessage(LPARAM lParam) {
    const auto* request = reinterpret_cast<const FINDREPLACEW*>(lParam);
    if (request->Flags & FR_DIALOGTERM) {
        findDialog = nullptr;
        return 0;
    }
    if (!(request->Flags & FR_FINDNEXT)) return 0;
    DWORD flags = request->Flags & (FR_MATCHCASE | FR_WHOLEWORD);
    if (!patternReady || flags != patternFlags || lstrcmpW(patternPhrase, findPhrase) != 0) {
        uint32_t length = uint32_t(lstrlenW(findPhrase));
        patternReady = compileSearch(reinterpret_cast<const char16_t*>(findPhrase), length,
                                     (flags & FR_MATCHCASE) != 0, (flags & FR_WHOLEWORD) != 0, &pattern);
        lstrcpynW(patternPhrase, findPhrase, kMaxSearchPhrase + 1);
        patternFlags = flags;
        matchLength = 0;
        if (!patternReady) return 0;
    }
    searchFrom((request->Flags & FR_DOWN) == 0);
    return 0;
}
