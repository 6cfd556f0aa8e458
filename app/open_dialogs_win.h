// The dialogs that choose what to open: the open-file dialog with its list of file types, and the
// format dialog (IDD_FORMAT). They choose and return; the open command (import/open_win.h) opens.
// User-interface thread.
#pragma once

#include <windows.h>

#include "import/open_win.h"

enum class FileChoiceOutcome : uint8_t {
    Chosen,       // choice holds the file and the format its type names
    Cancelled,    // nothing chosen
    NameNotKept,  // the chosen name (unkept) has no form the program keeps
};

// The open-file dialog in UTF-16, so that it returns any file name whole, started at currentPath and
// the shown document's name with the filter of the last choice. A chosen name is kept as the program
// keeps paths; the type in force gives the format (fixed, or detected for Any files and Books).
FileChoiceOutcome chooseFileToOpen(FileChoice& choice, wchar_t (&unkept)[kPathSize]);

// The format dialog, with the format in force selected: the format chosen with OK (a DocumentFormat
// value), or -1 when cancelled.
int chooseFormatInDialog();
