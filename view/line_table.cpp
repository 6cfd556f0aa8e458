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

bool appendLineStart(LineTable& table, uint32_t offset) {
    uint32_t used = table.words[0];
    // The zero word after the last entry lives in the headroom, so it is never counted here.
    if (uint64_t(used) + 4 + kLineTableHeadroom >= table.capacity) {
        uint64_t grown = uint64_t(table.capacity) + kLineTableGrowth;
        if (grown > UINT32_MAX) return false;
        auto* words = static_cast<uint32_t*>(malloc(size_t(grown)));
        if (!words) return false;
        memcpy(words, table.words, used);
        free(table.words);
        table.words = words;
        table.capacity = uint32_t(grown);
    }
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
