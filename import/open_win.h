// Opening documents: the open command with its file dialog, and the reloads after another format or
// encoding was chosen.
#pragma once

#include <windows.h>

#include "import/loader.h"

// Command 103: from the dialog, or from currentPath when a request flag (command line, drop, recent
// list) is set.
void openCommand();

// Command 104: the format dialog, and a reload in the chosen format when it changed.
void selectFormatCommand();

// Commands 161 to 164: reload the document from disk in the given encoding.
void encodingCommand(Encoding encoding);

// Rewrites currentPath to the one form every spelling of an existing file leads to (long names with
// their letter case on disk, an upper-case drive letter) and takes its last component into
// documentName.
void normaliseCurrentPath();

// A DocumentFile reading an open file handle.
DocumentFile handleDocumentFile(HANDLE* file);
