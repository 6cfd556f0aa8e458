/*
 * Looks a code point up in raw table bytes: cmapGlyph walks the encoding records and groupsGlyph
 * searches each full-range subtable, the first nonzero glyph winning. Counts and offsets read from
 * the table are checked against size before they are followed.
 */
#include "view/font_cmap.h"

#include <cstddef>

namespace {

uint32_t big16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t big32(const uint8_t* p) { return big16(p) << 16 | big16(p + 2); }

// The groups of a format 12 or 13 subtable at `at`: first code, last code, glyph (of the first code
// in format 12, of every code in format 13).
uint32_t groupsGlyph(const uint8_t* table, uint32_t size, uint32_t at, uint32_t codePoint) {
    if (at > size || size - at < 16) return 0;
    uint32_t format = big16(table + at);
    if (format != 12 && format != 13) return 0;
    uint32_t count = big32(table + at + 12);
    // Divided rather than multiplied: count * 12 could wrap in 32 bits and let a huge count
    // through.
    if ((size - at - 16) / 12 < count) return 0;
    const uint8_t* groups = table + at + 16;
    uint32_t low = 0, high = count;
    while (low < high) {
        uint32_t mid = low + (high - low) / 2;
        const uint8_t* g = groups + size_t(mid) * 12;
        if (big32(g + 4) < codePoint) {
            low = mid + 1;
        } else if (big32(g) > codePoint) {
            high = mid;
        } else {
            // For a group from 0x1F600 with glyph 500, code 0x1F602 gives 502 in format 12 and 500
            // in format 13.
            return big32(g + 8) + (format == 12 ? codePoint - big32(g) : 0);
        }
    }
    return 0;
}

}  // namespace

uint32_t cmapGlyph(const uint8_t* table, uint32_t size, uint32_t codePoint) {
    if (!table || size < 4) return 0;
    uint32_t records = big16(table + 2);
    if ((size - 4) / 8 < records) return 0;
    for (uint32_t i = 0; i < records; ++i) {
        const uint8_t* r = table + 4 + size_t(i) * 8;
        uint32_t platform = big16(r), encoding = big16(r + 2);
        bool fullRange =
            (platform == 3 && encoding == 10) || (platform == 0 && (encoding == 4 || encoding == 6));
        uint32_t glyph = fullRange ? groupsGlyph(table, size, big32(r + 4), codePoint) : 0;
        // A zero does not end the walk, since a later record may still map the character.
        if (glyph) return glyph;
    }
    return 0;
}
