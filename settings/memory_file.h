// A settings file held in memory, behind the same SettingsFileIo the Win32 side backs with real files:
// the host tests, benchmarks and fuzz targets run the engine and the passes on it. The record owns its
// two blocks (the file and the temporary file) until releaseMemoryFile.
#pragma once

#include <cstdint>

#include "settings/settings_file.h"

struct MemoryFile {
    bool exists = false;
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // The temporary file of a save in progress.
    bool temporaryExists = false;
    uint8_t* temporary = nullptr;
    uint32_t temporaryLength = 0;
    // Faults a test can ask for.
    bool openFails = false;     // the file exists but cannot be opened (locked)
    bool readFails = false;     // it opens, but reading it fails
    bool replaceFails = false;  // the final replace step fails
    // A full disk: a save writes only the first half of the text to the temporary file and fails, and
    // the temporary file is never put in the file's place.
    bool failWriteHalfway = false;
    uint32_t saves = 0;  // completed replaces
};

// Gives the file these bytes (it then exists); false when memory runs out.
bool setMemoryFile(MemoryFile& file, const void* bytes, uint32_t length);

// Releases both blocks; the file no longer exists.
void releaseMemoryFile(MemoryFile& file);

// The operations on `file`, for loadSettingsText and the import.
SettingsFileIo memoryFileIo(MemoryFile* file);
