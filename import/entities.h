// Character entities of HTML and FictionBook texts: the two fixed tables the program knows and the
// lookup of one entity. Each table is one zero-terminated byte string of entries "name;" "," value ","
// with the value already a Windows-1251 byte. Pure tables; no memory is owned.
#pragma once

#include <cstdint>

// quot amp lt gt trade copy reg, looked up without letter case.
extern const char kBasicEntities[];
// Eight punctuation names, the ISO 8859-1 names and the decimal references of the upper half of
// Windows-1251, looked up with letter case significant.
extern const char kNamedEntities[];

// Looks up the entity whose "&" is at `at` (which lies before `end`). On a match writes its byte at
// `write`, advances `write` by one, moves `at` past the ";" and adds one to `written`; otherwise
// changes nothing. An entity must lie wholly before `end`.
bool decodeEntity(const char* table, bool ignoreCase, const uint8_t*& at, const uint8_t* end, uint8_t*& write,
                  uint32_t& written);
