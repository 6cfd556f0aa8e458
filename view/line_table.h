// Building and reading a LineTable. The table owns one block from calloc/malloc; whoever installs a
// table releases the one it replaces with releaseLineTable.
#pragma once

#include "view/view_state.h"

constexpr uint32_t kLineTableFirstBlock = 100000;  // bytes, zero-filled
constexpr uint32_t kLineTableGrowth = 50000;       // bytes per growth step
constexpr uint32_t kLineTableHeadroom = 100;       // bytes kept free; the zero word always fits

// A fresh, empty table: one zero-filled block, word 0 = 4, no entries. words is null when no memory.
LineTable createLineTable();

// Appends one line start. When the bytes used, the entry and the headroom reach the capacity, the table
// moves to a new block larger by half its capacity in whole growth steps (at least one step; when memory
// is short, by the largest of a quarter, an eighth, ... that it allows, one step only at the last). False
// when memory ran out; the table is then unchanged and still valid.
bool appendLineStart(LineTable& table, uint32_t offset);

void releaseLineTable(LineTable& table);

inline uint32_t lineCount(const LineTable& table) { return table.words ? table.words[0] / 4 - 1 : 0; }

// Start and end offsets of line i (0-based, i < lineCount); the last line ends at the text's end.
inline uint32_t lineStart(const LineTable& table, uint32_t i) { return table.words[i + 1]; }
inline uint32_t lineEnd(const LineTable& table, uint32_t i, uint32_t textLength) {
    return i + 1 < lineCount(table) ? table.words[i + 2] : textLength;
}
