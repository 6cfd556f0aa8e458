// The chapters of the document shown as the view knows them: where each begins in the display text
// (ascending UTF-16 offsets) and its title, for the chapter the reading position is in and where that
// chapter ends. Made by the shell from the document's contents after each open; the record owns its
// malloc'd blocks, released by releaseChapters.
#pragma once

#include <cstdint>

struct Chapters {
    uint32_t* starts = nullptr;   // ascending; one per chapter
    uint32_t* titleAt = nullptr;  // where each chapter's title begins in titles
    char16_t* titles = nullptr;   // the titles, each zero-terminated
    uint32_t count = 0;
};

// The chapter the offset lies in: the last starting at or before it; -1 before the first (or none).
int32_t chapterIndexAt(const Chapters& chapters, uint32_t offset);

// Where chapter `index` ends: the next chapter's start, or the end of the text.
uint32_t chapterEnd(const Chapters& chapters, int32_t index, uint32_t textLength);

// The title of chapter `index`, zero-terminated; an empty one for -1.
const char16_t* chapterTitle(const Chapters& chapters, int32_t index);

void releaseChapters(Chapters& chapters);
