// The bookmarks of the document shown, kept in its record of tevrano.ini as keys BK1 .. BK100, each
// "offset,name": the display-text offset (UTF-16 units) of the marked line's start, a comma, and the
// name in UTF-8. A key whose value is not of that form is left alone, never read and never written;
// an empty value is a free key. Only the keys of bookmarks added, renamed or deleted since the
// record was read are written back. The program keeps the shown document's in settingsStore (the
// settings subsystem's Win32 side); the passes read and write them through SettingsScope::bookmarks.
#pragma once

#include <cstdint>

#include "settings/settings_file.h"

constexpr uint32_t kMaxBookmarks = 100;
constexpr uint32_t kBookmarkNameSize = 192;  // bytes of UTF-8, terminator included

struct Bookmark {
    uint32_t offset = 0;
    uint8_t key = 0;  // n of BKn
    char name[kBookmarkNameSize] = {};
};

enum BookmarkKey : uint8_t {
    kKeyFree = 0,     // absent or empty
    kKeyHeld = 1,     // holds a bookmark as the file has it
    kKeyDamaged = 2,  // holds something else: left as it is
    kKeyChanged = 3,  // holds a bookmark the file does not have yet
    kKeyFreed = 4,    // its bookmark was deleted: written empty
};

struct Bookmarks {
    Bookmark items[kMaxBookmarks];  // in ascending order of offset
    uint32_t count = 0;
    uint8_t keys[kMaxBookmarks + 1] = {};  // BookmarkKey of BK1 .. BK100 (0 unused)
};

// Reads the bookmark keys of a record section; the record set before is dropped.
void readBookmarks(const SettingsText& text, const char* section, Bookmarks& bookmarks);

// Writes the keys of what changed into the section; they then read as held.
void writeBookmarks(SettingsText& text, const char* section, Bookmarks& bookmarks);

void clearBookmarks(Bookmarks& bookmarks);

// Adds one, named nameUtf8 without its control characters and cut at a whole character to
// kBookmarkNameSize - 1 bytes; its index, or -1 when all 100 keys are taken (damaged ones included).
int32_t addBookmark(Bookmarks& bookmarks, uint32_t offset, const char* nameUtf8);

bool renameBookmark(Bookmarks& bookmarks, uint32_t index, const char* nameUtf8);
bool deleteBookmark(Bookmarks& bookmarks, uint32_t index);

// Whether a key's value is a bookmark; *bookmark gets it (key left 0).
bool parseBookmark(const char* value, Bookmark* bookmark);
