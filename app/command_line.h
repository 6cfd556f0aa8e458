// The document named on the command line: the whole rest of the line after the program's own path.
#pragma once

#include <cstdint>

constexpr uint32_t kPathSize = 256;  // currentPath: 255 characters and a terminator

// commandLine: the process's command-line text; programPath: the full path of the program file;
// programDir: programPath without its last component. Writes the path to open into currentPath
// (kPathSize characters, always terminated, cut to 255 characters) and returns true, or returns false
// when the line names no file. An argument with a colon or two backslashes in a row is a complete
// path; any other is relative to programDir, never to the process's current folder. Char is char
// for the code page's text, wchar_t for the system's UTF-16 text (any file name).
template <typename Char>
bool parseCommandLine(const Char* commandLine, const Char* programPath, const Char* programDir,
                      Char currentPath[kPathSize]);
