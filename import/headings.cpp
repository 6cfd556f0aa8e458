/*
 * Doubles a heading array as entries arrive, and frees it back to an empty list that can be filled
 * again.
 */
#include "import/headings.h"

#include <cstdlib>

bool addHeading(HeadingList& list, uint32_t offset, uint32_t titleLength, uint8_t level) {
    if (list.count == list.capacity) {
        if (list.capacity >= kMaxHeadings) return false;
        // Capacities run 64, 128, 256 and so on, and land exactly on kMaxHeadings, where growth
        // stops.
        uint32_t capacity = list.capacity ? list.capacity * 2 : 64;
        auto* grown = static_cast<HeadingEntry*>(std::realloc(list.entries, capacity * sizeof(HeadingEntry)));
        if (!grown) return false;
        list.entries = grown;
        list.capacity = capacity;
    }
    list.entries[list.count++] = {offset, titleLength, level};
    return true;
}

void releaseHeadings(HeadingList& list) {
    std::free(list.entries);
    list = HeadingList();
}
