// "Open with": the program's entry under HKCU\Software\Classes\Applications\tevrano.exe, the types it
// offers to open, its name, icon and open command, written and removed for the user alone (no
// administrator rights). The program never makes itself any type's default: Windows leaves that to
// the user. The paths written are the program's own, and a registered program that has moved writes
// its entry again when it starts, so the entry never points at the old place.
#pragma once

#include <windows.h>

// The key, under HKEY_CURRENT_USER, and the types it lists.
extern const wchar_t kApplicationKey[];
extern const wchar_t* const kSupportedTypes[7];

// Writes the entry (each value anew); false when a key or a value could not be written.
bool registerFileTypes();

// Removes exactly what registerFileTypes writes; the application's key itself only when nothing
// else is left in it.
void unregisterFileTypes();

// At a start: when the entry is there and its open command names another program file (the program
// was moved, or a copy elsewhere was registered), the entry is written again for this one. A program
// never registered writes nothing.
void followMovedProgram();
