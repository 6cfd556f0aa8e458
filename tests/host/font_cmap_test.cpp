// The character map of a font for the characters above U+FFFF: the maps of the whole code space are
// read, the others passed over, and a damaged table is no map.
#include "view/font_cmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

struct Group {
    uint32_t first, last, glyph;
};
struct Subtable {
    uint32_t platform, encoding, format;
    std::vector<Group> groups;
};

// A 'cmap' table of the subtables, in order, each a format 12 or 13 map of its groups (or, for any
// other format, four bytes of that format and nothing else).
std::vector<uint8_t> cmapOf(const std::vector<Subtable>& subtables) {
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, uint32_t(subtables.size()));
    uint32_t at = 4 + 8 * uint32_t(subtables.size());
    std::vector<uint8_t> bodies;
    for (const Subtable& s : subtables) {
        put16(out, s.platform);
        put16(out, s.encoding);
        put32(out, at + uint32_t(bodies.size()));
        put16(bodies, s.format);
        put16(bodies, 0);
        if (s.format != 12 && s.format != 13) continue;
        put32(bodies, 16 + 12 * uint32_t(s.groups.size()));
        put32(bodies, 0);
        put32(bodies, uint32_t(s.groups.size()));
        for (const Group& g : s.groups) {
            put32(bodies, g.first);
            put32(bodies, g.last);
            put32(bodies, g.glyph);
        }
    }
    out.insert(out.end(), bodies.begin(), bodies.end());
    return out;
}

TEST(FontCmap, GlyphsOfCharactersAboveTheBasicPlane) {
    std::vector<uint8_t> table = cmapOf({
        {3, 1, 4, {}},  // the map of UTF-16 units, which this does not read
        {3, 10, 12, {{0x1D400, 0x1D433, 500}, {0x1F600, 0x1F64F, 900}, {0x1F680, 0x1F680, 0}}},
        {0, 6, 13, {{0x20000, 0x2A6DF, 7}}},
    });
    const struct {
        uint32_t codePoint, glyph;
    } cases[] = {
        {0x1D400, 500}, {0x1D433, 551}, {0x1D434, 0}, {0x1F600, 900}, {0x1F64F, 979}, {0x1F650, 0},
        {0x1F680, 0},   {0x20000, 7},   {0x2A6DF, 7}, {0x2A6E0, 0},   {0x10000, 0},   {0x41, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cmapGlyph(table.data(), uint32_t(table.size()), c.codePoint), c.glyph)
            << std::hex << c.codePoint;

    // Only the maps of the whole code space count.
    std::vector<uint8_t> units = cmapOf({{3, 1, 12, {{0x1F600, 0x1F64F, 900}}}});
    EXPECT_EQ(cmapGlyph(units.data(), uint32_t(units.size()), 0x1F600), 0u);
}

TEST(FontCmap, DamagedTablesAreNoMap) {
    std::vector<uint8_t> table = cmapOf({{3, 10, 12, {{0x1F600, 0x1F64F, 900}}}});
    ASSERT_EQ(cmapGlyph(table.data(), uint32_t(table.size()), 0x1F601), 901u);
    // Cut anywhere, the table holds the group no more; read into an exact copy so a read past it shows.
    for (uint32_t size = 0; size < table.size(); ++size) {
        std::vector<uint8_t> cut(table.begin(), table.begin() + size);
        EXPECT_EQ(cmapGlyph(size ? cut.data() : nullptr, size, 0x1F601), 0u) << size;
    }
    std::vector<uint8_t> offsetOut = table;
    offsetOut[8] = 0xFF;  // the subtable's offset far past the end
    EXPECT_EQ(cmapGlyph(offsetOut.data(), uint32_t(offsetOut.size()), 0x1F601), 0u);
    std::vector<uint8_t> manyGroups = table;
    manyGroups[4 + 8 + 12] = 0x7F;  // a group count past the end
    EXPECT_EQ(cmapGlyph(manyGroups.data(), uint32_t(manyGroups.size()), 0x1F601), 0u);
}

}  // namespace
