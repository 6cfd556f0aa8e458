// The headings a reader finds while it loads a document, for the contents: where each one's title
// starts in the raw text (an offset into the loader's output, in its bytes), how long the title is
// there, and its level (1 the top). Entries come in the order of the text, so their offsets ascend.
// The array is malloc'd as it grows; its owner releases it with releaseHeadings.
#pragma once

#include <cstdint>

struct HeadingEntry {
    uint32_t offset;       // of the title's first byte in the raw text
    uint32_t titleLength;  // bytes of the title, up to its paragraph end
    uint8_t level;
};

struct HeadingList {
    HeadingEntry* entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

// The most headings one document keeps: a text of nothing but headings stops being listed there.
constexpr uint32_t kMaxHeadings = 1u << 20;

// Appends one entry; false (the list unchanged) when memory ran out or the list is full.
bool addHeading(HeadingList& list, uint32_t offset, uint32_t titleLength, uint8_t level);
void releaseHeadings(HeadingList& list);
