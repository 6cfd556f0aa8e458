// The program's own Windows-1251 tables: the characters of the code page as UTF-16 units both ways
// (its letter case is settings/letter_case_1251.h). The core never asks a platform locale, so the host
// tests and the program agree on every byte on any system. Pure tables; no memory is owned.
#pragma once

#include <cstdint>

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
