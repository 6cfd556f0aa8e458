// Paths as the program keeps them: in the ANSI code page, the form of currentPath, the recent list,
// tevrano.ini and every file call of the program. A path the code page spells is kept exactly as it
// stands. One it cannot spell (Greek or Chinese letters, or "ć" on a Russian system) is kept as its
// short 8.3 form, which names the same file and which the file system writes in plain letters; that
// form comes back from the settings file and opens the file as before. Where the file system keeps
// no short names the path cannot be kept, and the program says so (refuseUnkeptPath in
// app/messages_win.h) instead of keeping a path that names another file or none.
#pragma once

#include <windows.h>

// The kept form of path (UTF-16) in out (capacity bytes, zero-terminated): the path itself when the
// code page spells it, else its short form when that exists and the code page spells it. False, with
// out empty, when neither fits in capacity - 1 bytes.
bool keepPath(const wchar_t* path, char* out, size_t capacity);

// The ANSI spelling of path in out, only when it is exact (no character replaced or approximated).
bool spellExactly(const wchar_t* path, char* out, size_t capacity);

// The kept path as the system spells it in UTF-16. False when it does not fit (out then empty).
bool widePath(const char* path, wchar_t* out, size_t capacity);

// The name to show for a kept path: its final component in its long form, as the user named the
// file (the kept path's own final component when the file cannot be found).
void shownFileName(const char* path, wchar_t* out, size_t capacity);
