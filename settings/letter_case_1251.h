// The letter case of Windows-1251, the program's own table: upper and lower case of the Latin and
// Cyrillic letters, and comparison without case (document names in the settings, tags and entity
// names in markup). The core never asks a platform locale, so the host tests and the program agree
// on every byte on any system. Pure tables; no memory is owned.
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
