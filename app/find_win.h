// Search in the document shown: the system's Find dialog (Ctrl+F, modeless, owned by the main window),
// Find next (F3) and Find previous (Shift+F3), both going on past either end of the text. A match
// comes to the reading position, a third of the view down; no match tells the user in a message box
// naming the text, and the view stays. User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>

void findCommand();
// F3 (backward false) and Shift+F3: the last phrase again, from the last match or the top line; the
// Find dialog when nothing was searched for yet.
void findAgainCommand(bool backward);

// The message the Find dialog sends its owner (FINDMSGSTRING); 0 before the first Ctrl+F.
UINT findDialogMessage();
// The main window's handling of it.
LRESULT onFindDialogMessage(LPARAM findReplace);

// The Find dialog while it is open, for the message loop's IsDialogMessage; else null.
HWND findDialogWindow();

// The last match, for the tests: its display offset and length (0: none yet).
void lastFindMatch(uint32_t* start, uint32_t* length);

// The document changed: the last match no longer stands.
void forgetFindMatch();
