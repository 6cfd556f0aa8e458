// The glyph a font has for a character above U+FFFF, read from the font's own character map (its
// 'cmap' table as the system hands it over whole): the system's glyph lookup by UTF-16 units does not
// take surrogate pairs, and drawing by glyph number draws such a character on every system. Pure;
// reads only the bytes given, never past them.
#pragma once

#include <cstdint>

// The glyph that a map of the whole code space in the table (format 12 or 13 under platform 3
// encoding 10, or platform 0 encoding 4 or 6) gives codePoint; 0, the missing glyph, when none does or
// the table cannot be read.
uint32_t cmapGlyph(const uint8_t* table, uint32_t size, uint32_t codePoint);
