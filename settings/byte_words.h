// Eight bytes of a text at once: the bytes loaded into one 64-bit word (byte 0 lowest, on the
// little-endian machines the program is built for) and tested together, each answer flagging the high
// bit of the bytes it found, so that a scan passes over eight ordinary bytes in one step. The code-page
// conversion, the markup and plain-text converters and the settings line scans use them. Inline;
// nothing is allocated.
#pragma once

#include <cstdint>
#include <cstring>

// A word's byte 0 must be its lowest: the scans find a byte's place from the word's low bits.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the eight-byte scans expect a little-endian machine"
#endif

constexpr uint64_t kEveryByte = 0x0101010101010101ull;  // 01 in every byte
constexpr uint64_t kHighBits = 0x8080808080808080ull;   // the high bit of every byte

// The eight bytes from p (which need not be aligned) as one word.
inline uint64_t loadWord(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

// The bytes of v below c, for c from 01 to 80: the lowest of them is the lowest byte flagged (flags
// above it may be borrows and are not to be read); no flag when there is none.
inline uint64_t bytesBelow(uint64_t v, uint8_t c) { return (v - kEveryByte * c) & ~v & kHighBits; }

// The bytes of v equal to c, each flagged exactly (no borrows between bytes).
inline uint64_t bytesEqual(uint64_t v, uint8_t c) {
    uint64_t x = v ^ (kEveryByte * c);
    return ~(((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & kHighBits;
}

// Which byte of the word, 0 to 7, holds the lowest flag of `flags` (not 0).
inline uint32_t lowestFlaggedByte(uint64_t flags) { return uint32_t(__builtin_ctzll(flags) / 8); }
