// The growing memory block that the converters write a document's text into. The block is malloc'd;
// whoever ends up holding it (the loader's caller, as RawText::textBlock) releases it with free.
// Writers keep offsets, not addresses, so a block that moves while growing needs no fix-ups.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint32_t kGrowthStep = 50000;    // bytes added to a full block
constexpr uint32_t kGrowthHeadroom = 100;  // room that must stay free after every write

struct OutputBlock {
    uint8_t* data = nullptr;
    uint32_t capacity = 0;  // bytes in the block
    uint32_t length = 0;    // bytes written
    bool failed = false;    // memory ran out: the text stops where it was; data stays valid
};

// Makes room for `needed` more bytes after `used` bytes of `block`. While used + needed + headroom
// reaches the capacity, the capacity grows by kGrowthStep (a block of 100000 bytes or more by at least
// half its size, in whole steps, when memory allows; else by the largest of a quarter, an eighth, ...
// that memory allows, and at the least by the steps needed); a grown block is a new allocation that takes
// over the used bytes and the old one is released. Returns the block to go on with (the same or the
// new one), or null when memory or the 32-bit capacity runs out; the old block is then untouched.
uint8_t* growBuffer(uint8_t* block, uint32_t used, uint32_t& capacity, uint32_t needed);

// Allocates an empty block of the given capacity; false (and failed set) when memory runs out.
bool openOutput(OutputBlock& out, uint32_t capacity);

bool reserveOutputSlow(OutputBlock& out, uint32_t needed);

// True when `needed` bytes may be written at out.data + out.length.
inline bool reserveOutput(OutputBlock& out, uint32_t needed) {
    if (out.failed) return false;
    if (uint64_t(out.length) + needed + kGrowthHeadroom < out.capacity) return true;
    return reserveOutputSlow(out, needed);
}

// Appends bytes that reserveOutput has made room for.
inline void putBytes(OutputBlock& out, const uint8_t* bytes, uint32_t count) {
    if (count) std::memcpy(out.data + out.length, bytes, count);
    out.length += count;
}
inline void putByte(OutputBlock& out, uint8_t byte) { out.data[out.length++] = byte; }

// The pieces the converters write between runs of text: a paragraph end, and the four spaces of an
// indent or of a tab.
inline constexpr uint8_t kCrLf[] = {'\r', '\n'};
inline constexpr uint8_t kFourSpaces[] = {' ', ' ', ' ', ' '};

// The room asked for before a short piece: a paragraph end, a space, an indent or a tab's spaces.
constexpr uint32_t kSmallWrite = 100;

// Appends a piece of at most kSmallWrite bytes; false when memory ran out.
inline bool putSmall(OutputBlock& out, const uint8_t* bytes, uint32_t count) {
    if (!reserveOutput(out, kSmallWrite)) return false;
    putBytes(out, bytes, count);
    return true;
}

// Appends a run of text, making room for it first; false when memory ran out.
inline bool putRun(OutputBlock& out, const uint8_t* bytes, uint32_t count) {
    if (!reserveOutput(out, count)) return false;
    putBytes(out, bytes, count);
    return true;
}

// A segment of a line that a tab ends: its bytes, then the tab as four spaces.
inline bool putTabbedSegment(OutputBlock& out, const uint8_t* bytes, uint32_t count) {
    return putRun(out, bytes, count) && putSmall(out, kFourSpaces, sizeof kFourSpaces);
}

// The length of a segment without the spaces at its end.
inline uint32_t withoutTrailingSpaces(const uint8_t* bytes, uint32_t count) {
    while (count && bytes[count - 1] == ' ') --count;
    return count;
}
