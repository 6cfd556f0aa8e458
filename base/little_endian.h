// Numbers stored least significant byte first, as the zip archive's records and the sibling program's
// binary settings file hold them: read byte by byte, so that neither the machine's byte order nor the
// field's alignment matters. Inline; the caller has checked that the bytes lie in its buffer.
#pragma once

#include <cstdint>

// The 16-bit and the 32-bit number whose lowest byte is at p.
inline uint32_t get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t get32(const uint8_t* p) { return get16(p) | get16(p + 2) << 16; }
