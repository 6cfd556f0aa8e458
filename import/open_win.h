// Opening documents: the open command with its file dialog, and the reloads after another format or
// encoding was chosen. The routines tell the user nothing and touch neither the title nor the menu:
// they report what they did, and the caller (the main window's open requests) shows it.
#pragma once

#include <windows.h>

#include "import/loader.h"
#include "view/app_state_win.h"

// Where an open request comes from. Only the dialog asks for the file; every other origin has put the
// kept path of the file to open in currentPath (the command line's name, a dropped file, a slot of
// the recent list).
enum class OpenOrigin : uint8_t { Dialog, CommandLine, Drop, RecentSlot };

enum class OpenOutcome : uint8_t {
    Opened,       // the document is on screen, from currentPath (now also shownPath)
    Cancelled,    // the dialog was cancelled: nothing changed but the format, no longer fixed
    CannotOpen,   // refusedPath cannot be opened or read: the shown document stays
    NameNotKept,  // the dialog's choice unkeptName has no form the program keeps: as after a cancel
};

struct OpenReport {
    OpenOutcome outcome = OpenOutcome::Cancelled;
    // The save pass before the load could write the settings nowhere, for the first time this run.
    bool settingsUnsaved = false;
    char refusedPath[kPathSize] = {};    // CannotOpen: the path as currentPath held it
    wchar_t unkeptName[kPathSize] = {};  // NameNotKept: the path as the dialog returned it
};

// The open command: the outgoing document's record is saved, the incoming one's read, the file loaded
// and laid out, the reading position restored; the auto-start and auto-full-screen options are
// applied. A failure leaves the shown document, and everything it is known by, as it was.
OpenReport openCommand(OpenOrigin origin);

// The format dialog, and a reload in the chosen format when it changed. False when that reload could
// not read currentPath (the shown document stays).
bool selectFormatCommand();

// Reloads the document from disk in the given encoding. False when currentPath cannot be read (the
// shown document stays, the encoding stays chosen).
bool encodingCommand(Encoding encoding);

// Rewrites currentPath to the one form every spelling of an existing file leads to (long names with
// their letter case on disk, an upper-case drive letter) and takes its last component into
// documentName.
void normaliseCurrentPath();

// A DocumentFile reading an open file handle.
DocumentFile handleDocumentFile(HANDLE* file);
