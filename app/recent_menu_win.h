// The recent-files part of the File menu and its commands 110 to 119.
#pragma once

#include <cstdint>

// Puts path at the top of the list (an empty path leaves it as it is) and rebuilds the File menu.
void addRecentFile(const char* path);

// Command 110 + slot: opens the document in that slot; an empty slot does nothing.
void openRecentFile(uint32_t slot);
