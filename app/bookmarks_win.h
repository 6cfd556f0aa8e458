// Bookmarks of the document shown: Ctrl+D marks the top line, named by its chapter and first words; Ctrl+B
// lists them in a dialog that jumps to one, renames or deletes it. They live in settings/settings_win's
// settingsStore.bookmarks and go to the document's record with the next save. User-interface thread.
#pragma once

#include <cstdint>

void addBookmarkCommand();
void bookmarksCommand();

// The name Ctrl+D gives a bookmark at the line starting at `offset`: the chapter's title, a dash and the
// line's first words, in UTF-8.
void bookmarkNameAt(uint32_t offset, char* out, uint32_t size);
