// The main window's own record: made by its creation handler, kept in its GWLP_USERDATA and released
// when it is destroyed, so that a second main window in one process (the tests make many) starts with
// nothing of the first. It holds what the shell keeps for the window between messages: the Find
// dialog and the last search, the way back and forward, and the path a second start handed over.
// User-interface thread.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstdint>

#include "app/messages_win.h"
#include "view/navigation.h"
#include "view/text_search.h"

// The Find dialog and the last search (app/find_win.h).
struct FindState {
    wchar_t phrase[kMaxSearchPhrase + 1] = {};
    // The phrase and flags the pattern was made from: a new one starts again from the view.
    wchar_t patternPhrase[kMaxSearchPhrase + 1] = {};
    DWORD patternFlags = 0;
    FINDREPLACEW request = {};
    HWND dialog = nullptr;
    UINT message = 0;  // FINDMSGSTRING's number, registered at the first Ctrl+F
    SearchPattern pattern;
    bool patternReady = false;
    uint32_t matchStart = 0, matchLength = 0;
    const void* matchBlock = nullptr;  // the text block the match is in
};

struct MainRecord {
    FindState find;
    PositionHistory history;  // of the document shown (app/navigation_win.h); an open clears it
    // The last path a second start handed over, opened by openHandedOver (empty: only come forward).
    wchar_t handedOver[kLongestPath] = {};
};

// The creation handler's: false when there is no memory for it.
bool makeMainRecord(HWND window);
// The destroy handler's: the Find dialog, which points into the record, goes first.
void releaseMainRecord(HWND window);

// The record of appState.mainWindow; null while there is none (before its creation, after its end).
MainRecord* mainRecord();
