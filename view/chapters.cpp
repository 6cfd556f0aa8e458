/*
 * Finds an offset's chapter by binary search over the ascending starts; the index found then gives
 * its end and title.
 */
#include "view/chapters.h"

#include <cstdlib>

int32_t chapterIndexAt(const Chapters& c, uint32_t offset) {
    uint32_t lo = 0, hi = c.count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (c.starts[mid] <= offset)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo counts the starts at or before offset: with starts 0, 50, 90 and offset 60 it is 2,
    // giving index 1.
    return int32_t(lo) - 1;
}

uint32_t chapterEnd(const Chapters& c, int32_t index, uint32_t textLength) {
    // Index -1 becomes 0, so text before the first chapter ends at starts[0].
    uint32_t next = uint32_t(index + 1);
    return next < c.count && c.starts[next] < textLength ? c.starts[next] : textLength;
}

const char16_t* chapterTitle(const Chapters& c, int32_t index) {
    static const char16_t kNone[] = {0};
    if (index < 0 || uint32_t(index) >= c.count) return kNone;
    return c.titles + c.titleAt[index];
}

void releaseChapters(Chapters& c) {
    std::free(c.starts);
    std::free(c.titleAt);
    std::free(c.titles);
    c = Chapters();
}
