// The list of the ten documents opened last, most recent first, and its update rule. One RecentFiles
// lives in the program (defined by the shell, filled by the settings passes or the sibling import);
// the routines here take it as a parameter. The File menu built from it is the shell's.
#pragma once

#include <cstdint>

constexpr uint32_t kRecentSlots = 10;
constexpr uint32_t kRecentSlotSize = 300;     // the settings may fill a slot with 299 characters
constexpr uint32_t kRecentStoredChars = 256;  // what addRecentFile stores of a path

struct RecentFiles {
    char slots[kRecentSlots][kRecentSlotSize] = {};  // slot 0 the most recent; zero-terminated paths
    uint32_t count = 0;                              // slots 0 .. count - 1 are in use
};

// Puts `path` (zero-terminated; at most 256 characters of it are kept) at the top: a path already at
// the top leaves the list unchanged, one further down moves up with the others keeping their order, a
// new one pushes the others down and drops the oldest when all ten slots are used. Paths are compared
// byte for byte, letter case included. An empty path changes nothing.
void addRecentFile(RecentFiles& list, const char* path);

enum RecentCopy : uint8_t {
    kRecentEmpty = 0,  // the slot is not in use or empty
    kRecentCopied,     // out holds the slot's path
    kRecentTooLong,    // the path does not fit out (a slot may hold 299 characters, currentPath 255)
};

// Copies slot `slot` into `out` (outCapacity bytes, terminated). A path longer than outCapacity - 1
// characters is never cut into some other path: it is refused. `out` changes only when copied.
RecentCopy copyRecentPath(const RecentFiles& list, uint32_t slot, char* out, uint32_t outCapacity);
