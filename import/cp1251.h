// The program's own Windows-1251 tables: letter case, and the characters of the code page as UTF-16
// units both ways. The core never asks a platform locale, so the host tests and the program agree on
// every byte on any system. Pure tables; no memory is owned.
#pragma once

#include <cstdint>

struct CaseTables1251 {
    uint8_t upper[256];
    uint8_t lower[256];
};
extern const CaseTables1251 kCase1251;

inline uint8_t toUpper1251(uint8_t c) { return kCase1251.upper[c]; }
inline uint8_t toLower1251(uint8_t c) { return kCase1251.lower[c]; }

// Compares two byte strings of the given lengths without letter case; <0, 0 or >0 like memcmp.
int compareNoCase1251(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength);

// The same for zero-terminated texts.
int compareNoCase1251(const char* a, const char* b);

// The UTF-16 unit of every Windows-1251 byte; 0 for 0x98, which has no character.
struct UnicodeOf1251 {
    uint16_t unit[256];
};
extern const UnicodeOf1251 kUnicodeOf1251;

// The Windows-1251 byte of a UTF-16 unit as the system's conversion with its default flags gives it
// (WideCharToMultiByte(1251, 0, ...)): the code page's own characters, a best-fit substitute for many
// it lacks (accented Latin letters become their plain letters), '?' for the rest. Units below 0x80
// map to themselves.
struct UnicodeTo1251Table {
    uint8_t byte[65536];
};
extern const UnicodeTo1251Table kUnicodeTo1251;

inline uint8_t unicodeTo1251(uint16_t unit) { return kUnicodeTo1251.byte[unit]; }
