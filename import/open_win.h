// Opening documents: the open command with its file dialog, the reloads after another format or
// encoding was chosen, and the rich edit control that turns RTF into plain text.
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

// The RTF converter the loader calls: a hidden rich edit control reads the file as RTF and writes its
// plain text into scratch (never past capacity).
uint32_t convertRtf(void* context, const DocumentFile& file, uint8_t* scratch, uint32_t capacity);

// A DocumentFile reading an open file handle.
DocumentFile handleDocumentFile(HANDLE* file);
