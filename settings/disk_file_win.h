// Real files behind the settings engine: tevrano.ini (and the sibling program's file) read whole and
// written through a temporary file beside it, the lock two instances take around a pass, and the
// copy a move of the settings to their other place starts from. Paths are kept in the code page
// (appState); each file call takes them in UTF-16, in the system's long-path form where a deep
// program folder makes them longer than the short limit, so that the settings live beside a program
// of any depth.
#pragma once

#include <windows.h>

#include <cstdint>

#include "settings/settings_file.h"

// Room for a file call's path: a kept path (at most MAX_PATH + 32 bytes), a temporary name's
// suffix and the long-path prefix.
constexpr size_t kFileCallPathSize = MAX_PATH * 2;

// The kept path as the system's file calls take it (UTF-16, with the long-path prefix past the
// short limit). False, with out empty, when it cannot be spelled or does not fit.
bool fileCallPath(const char* path, wchar_t* out, size_t capacity);

// One settings file on disk: the file being read, and the temporary file a save writes beside it.
struct DiskFile {
    const char* path;
    bool leftAlone = false;  // reads as a file that cannot be opened, and so is never written
    // A save could not create its temporary file: the folder cannot be written (no access, a read-only
    // medium). Not set for a read-only settings file, which the user keeps as it is on purpose, nor for
    // a write that failed halfway.
    bool cannotPlace = false;
    // Another program holds the file (a backup tool, a virus scanner): it could not be opened or read
    // for the sharing or a lock, or the new file could not be put in its place. It may come free.
    bool locked = false;
    HANDLE reading = INVALID_HANDLE_VALUE;
    HANDLE temporary = INVALID_HANDLE_VALUE;
    wchar_t temporaryPath[kFileCallPathSize] = {};
    // The count of the saves of this run (the settings' record keeps it), which names each save's
    // temporary file.
    uint32_t* saves = nullptr;
};

SettingsFileIo diskIo(DiskFile& file);

// A pass holds the settings file's lock from its read to its write, so that two instances never
// interleave their read-change-write and lose one another's changes (null when none could be made).
HANDLE lockSettingsFile(const char* path);
void unlockSettingsFile(HANDLE mutex);

// The file's attributes and times; false when it does not exist (or cannot be named).
bool settingsFileData(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data);
bool settingsFileExists(const char* path);
void createSettingsFolder(const char* path);

// The file at `to` becomes a copy of `from`, whole, through a temporary file put in its place; or of
// `fallback` (length bytes: the last text the program read or saved of `from`) when `from` exists but
// cannot be read (another program holds it). Nothing changes when neither gives anything, nor when
// `from` is not there. False when `to` could not be written;
// *cannotPlace says whether for its folder.
bool seedSettingsFile(const char* from, const char* to, const uint8_t* fallback, uint32_t length,
                      uint32_t* saves, bool* cannotPlace);
