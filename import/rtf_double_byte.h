// The double-byte code pages the RTF reader converts from: Japanese (932), simplified and traditional
// Chinese (936, 950) and Korean (949, 1361). A character of two bytes is a lead byte 81-FE and a trail
// byte 40-FE; each table holds the UTF-16 unit of every such pair, 0 where the pair is no character.
// Written at build time by tools/make_double_byte.py. Pure tables; no memory is owned.
#pragma once

#include <cstdint>

constexpr uint32_t kFirstLeadByte = 0x81, kLeadBytes = 0xFF - kFirstLeadByte;
constexpr uint32_t kFirstTrailByte = 0x40, kTrailBytes = 0xFF - kFirstTrailByte;

struct DoubleBytePage {
    uint16_t number;  // the Windows code page number
    uint16_t unit[kLeadBytes * kTrailBytes];
};

constexpr uint32_t kDoubleBytePageCount = 5;
extern const DoubleBytePage kDoubleBytePages[kDoubleBytePageCount];

// The character of a lead and a trail byte in `page`; 0 when the pair is none.
inline uint16_t doubleByteCharacter(const DoubleBytePage& page, uint8_t lead, uint8_t trail) {
    if (lead < kFirstLeadByte || lead == 0xFF || trail < kFirstTrailByte || trail == 0xFF) return 0;
    return page.unit[(lead - kFirstLeadByte) * kTrailBytes + (trail - kFirstTrailByte)];
}
