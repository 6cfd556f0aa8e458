// The recent-files part of the File menu: the list's paths as menu items after the fixed ones, the
// commands of the command table's range row (res/commands.inc). Opening a slot is an open request
// (app/open_document_win.h).
#pragma once

// Puts path at the top of the list (an empty path leaves it as it is) and rebuilds the File menu.
void addRecentFile(const char* path);
