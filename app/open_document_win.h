// Open requests as the user makes them: File > Open, a name on the command line, a file dropped on
// the view, a slot of the recent list, and the reloads of the encoding and format commands. Each hands
// the open command (import/open_win.h) its origin and shows what it reports: the messages, the title,
// the menu's check marks and the recent list. User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "import/open_win.h"
#include "view/private_messages_win.h"

// The open command from origin (for any origin but the dialog, currentPath holds the kept path), and
// everything the main window shows of its outcome.
void openDocument(OpenOrigin origin);

// The creation handler's open: the file named on the command line, else (with the option on) the
// last one.
void openStartupDocument();

// WM_DROPFILES of the view, forwarded to the main window: one file whose path fits and can be kept is
// opened (kOpenDroppedMessage); anything else is refused with a message and the shown document stays.
// The drop block is released on every way out.
void onDropFiles(HDROP drop);

// One path opened as a dropped file is: refused with its message when it is too long for currentPath
// or cannot be kept, else kept in currentPath and opened once the caller's message has returned.
void openDroppedPath(const wchar_t* path);

// A command of the recent list: opens the document in the slot; an empty slot does nothing, one whose
// path does not fit currentPath is refused with the cannot-open message naming the whole path.
void openRecentFile(uint32_t slot);

// The encoding commands and Select format: the reload, then the marks of what is in force.
void chooseEncoding(Encoding encoding);
void chooseFormat();
