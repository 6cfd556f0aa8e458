// The document named on the command line: the whole rest of the line after its first token, the
// program's name as it was written.
#pragma once

#include <cstdint>

#include "base/path_size.h"

enum CommandLinePath : uint8_t {
    kNoPath = 0,   // the line names no file
    kPathTaken,    // currentPath holds the path to open
    kPathTooLong,  // the path does not fit currentPath: refused, currentPath untouched
};

// commandLine: the process's command-line text; programPath: the full path of the program file;
// programDir: programPath without its last component. The first token is the program's name as the
// system splits a line: quoted, up to the next quote; unquoted, up to a blank, unless the line opens
// with programPath itself. Blanks (spaces, tabs) after it are skipped, and the argument is the whole
// rest, quotes dropped as below. An argument with a colon or two backslashes in a row is a complete
// path; any other is relative to programDir, never to the process's current folder. A path of up to
// 255 characters goes into currentPath (kPathSize characters, terminated). A longer one is never cut
// into some other path: it is refused, and `refused` (refusedSize characters, terminated, cut to fit)
// receives it for the message that says so; so is a relative one when programDir is empty (a folder
// the program cannot name), `refused` then holding the argument alone. Char is char for the code page's text,
// wchar_t for the system's UTF-16 text (any file name).
template <typename Char>
CommandLinePath parseCommandLine(const Char* commandLine, const Char* programPath, const Char* programDir,
                                 Char currentPath[kPathSize], Char* refused, uint32_t refusedSize);
