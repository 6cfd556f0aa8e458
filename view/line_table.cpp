#include "view/line_table.h"

#include <cstdlib>
#include <cstring>

LineTable createLineTable() {
    LineTable table;
    table.words = static_cast<uint32_t*>(calloc(kLineTableFirstBlock, 1));
    if (table.words) {
        table.capacity = kLineTableFirstBlock;
        table.words[0] = 4;
    }
    return table;
}

namespace {

// A block of the next size: the table grows by half its size, rounded down to whole growth steps but
// at least one step, so that a table of millions of lines is copied a few times rather than once per
// 50000 bytes. Without memory for that much, a quarter is tried, then an eighth, and so on down to the
// one step the table needs: in a crowded address space it still grows by a share of itself.
bool growLineTable(LineTable& table, uint32_t used) {
    uint64_t step = uint64_t(table.capacity) + kLineTableGrowth;
    if (step > UINT32_MAX) return false;
    uint32_t* words = nullptr;
    uint64_t grown = step;
    for (uint64_t share = table.capacity / 2; !words; share /= 2) {
        uint64_t ample = uint64_t(table.capacity) + share / kLineTableGrowth * kLineTableGrowth;
        if (ample <= step) break;
        if (ample <= UINT32_MAX) {
            words = static_cast<uint32_t*>(malloc(size_t(ample)));
            if (words) grown = ample;
        }
    }
    if (!words) words = static_cast<uint32_t*>(malloc(size_t(step)));
    if (!words) return false;
    memcpy(words, table.words, used);
    free(table.words);
    table.words = words;
    table.capacity = uint32_t(grown);
    return true;
}

}  // namespace

bool appendLineStart(LineTable& table, uint32_t offset) {
    uint32_t used = table.words[0];
    // The zero word after the last entry lives in the headroom, so it is never counted here.
    if (uint64_t(used) + 4 + kLineTableHeadroom >= table.capacity && !growLineTable(table, used))
        return false;
    table.words[used / 4] = offset;
    table.words[used / 4 + 1] = 0;
    table.words[0] = used + 4;
    return true;
}

void releaseLineTable(LineTable& table) {
    free(table.words);
    table.words = nullptr;
    table.capacity = 0;
}
