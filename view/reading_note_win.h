// What the speed indicator says of the reading besides the speed and the words per minute counted at
// the reading line (view/speed_indicator_win.h): the time left at the present speed to the end of the
// chapter and of the text;
// for "where am I" (Ctrl+I) also the chapter's title and the percentage. The chapters of the document
// shown are viewHandles.chapters, made by the shell after each open. User-interface thread.
#pragma once

#include <cstddef>

#include "view/chapters.h"

// The note, zero-terminated in out (size units). whereAmI adds the chapter and the percentage first.
void readingNote(bool whereAmI, wchar_t* out, size_t size);

// The title of the chapter the reading position is in ("" for none).
const char16_t* currentChapterTitle();
