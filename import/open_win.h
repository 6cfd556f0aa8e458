// Opening documents: the open command, and the reloads after another format or encoding was chosen. The
// routines tell the user nothing and touch neither the title nor the menu: they report what they did, and the
// caller (the main window's open requests) shows it.
#pragma once

#include <windows.h>

#include "import/loader.h"
#include "base/app_state_win.h"

// Where an open request comes from. Every origin but the dialog has put the kept path of the file to
// open in currentPath (the command line's name, a dropped file, a slot of the recent list); the dialog's
// choice comes as a FileChoice.
enum class OpenOrigin : uint8_t { Dialog, CommandLine, Drop, RecentSlot };

// What the open dialog chose (app/open_dialogs_win.h): the kept path, the filter index in force and the
// format its type names, fixed or to be detected.
struct FileChoice {
    char path[kPathSize] = {};
    uint32_t filterIndex = 1;
    uint8_t format = 0;
    bool formatFixed = false;
};

enum class OpenOutcome : uint8_t {
    Opened,      // the document is on screen, from currentPath (now also shownPath)
    CannotOpen,  // refusedPath cannot be opened or read: the shown document stays
};

struct OpenReport {
    OpenOutcome outcome = OpenOutcome::CannotOpen;
    // The save pass before the load could write the settings nowhere, for the first time this run.
    bool settingsUnsaved = false;
    char refusedPath[kPathSize] = {};  // CannotOpen: the path as currentPath held it
    LoadFailure failure = LoadOk;      // CannotOpen: why the load failed (LoadOk: no file to read)
};

// The open command: the outgoing document's record is saved, the incoming one's read, the file loaded
// and laid out, the reading position restored. With the dialog's origin, choice names the file and its
// format. A failure leaves the shown document, and everything it is known by, as it was. What follows
// an open (autoscroll and full screen as the options say) is the caller's.
OpenReport openCommand(OpenOrigin origin, const FileChoice* choice = nullptr);

// The open dialog was cancelled, or its name could not be kept: nothing changes but the format, which
// is no longer fixed.
void openCancelled();

// A reload in the format the format dialog chose, when it is another (format < 0: cancelled). False
// when that reload could not read currentPath (the shown document stays).
bool selectFormatCommand(int format);

// Reloads the document from disk in the given encoding. False when currentPath cannot be read (the
// shown document stays, the encoding stays chosen).
bool encodingCommand(Encoding encoding);

// Rewrites currentPath to the one form every spelling of an existing file leads to (long names with
// their letter case on disk, an upper-case drive letter) and takes its last component into
// documentName.
void normaliseCurrentPath();

// A DocumentFile reading an open file handle.
DocumentFile handleDocumentFile(HANDLE* file);
