// A font's character map from the input, asked for the glyph of a code point from the input: the same
// answer as a plain walk over every record and group, and no read outside the table.
#include "fuzz/fuzz_support.h"
#include "view/font_cmap.h"

namespace {

uint32_t at16(const uint8_t* p, uint32_t i) { return uint32_t(p[i]) << 8 | p[i + 1]; }
uint32_t at32(const uint8_t* p, uint32_t i) { return at16(p, i) << 16 | at16(p, i + 2); }

uint32_t plainGlyph(const uint8_t* t, uint64_t size, uint32_t codePoint) {
    if (size < 4) return 0;
    uint64_t records = at16(t, 2);
    if (4 + 8 * records > size) return 0;
    for (uint64_t r = 0; r < records; ++r) {
        uint32_t rec = uint32_t(4 + 8 * r);
        uint32_t platform = at16(t, rec), encoding = at16(t, rec + 2);
        uint64_t at = at32(t, rec + 4);
        if (!((platform == 3 && encoding == 10) || (platform == 0 && (encoding == 4 || encoding == 6))))
            continue;
        if (at + 16 > size) continue;
        uint32_t format = at16(t, uint32_t(at));
        if (format != 12 && format != 13) continue;
        uint64_t count = at32(t, uint32_t(at + 12));
        if (at + 16 + 12 * count > size) continue;
        for (uint64_t g = 0; g < count; ++g) {
            auto p = uint32_t(at + 16 + 12 * g);
            uint32_t first = at32(t, p), last = at32(t, p + 4), glyph = at32(t, p + 8);
            if (codePoint < first || codePoint > last) continue;
            uint32_t found = format == 12 ? glyph + (codePoint - first) : glyph;
            if (found) return found;
            break;  // the groups ascend: the one group that holds it says no
        }
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    InputReader in{data, size};
    uint32_t codePoint = in.u32() & 0x1FFFFF;
    auto length = uint32_t(in.size);
    uint8_t* table = exactCopy(in.data, length);
    uint32_t glyph = cmapGlyph(table, length, codePoint);
    // The binary search agrees with the walk on groups that ascend without overlap, as fonts have them.
    bool ascending = true;
    if (length >= 4) {
        uint64_t records = at16(table, 2);
        for (uint64_t r = 0; r < records && 4 + 8 * r + 8 <= length && ascending; ++r) {
            uint64_t at = at32(table, uint32_t(4 + 8 * r + 4));
            if (at + 16 > length) continue;
            uint64_t count = at32(table, uint32_t(at + 12));
            for (uint64_t g = 0; g < count && at + 16 + 12 * g + 12 <= length; ++g) {
                auto p = uint32_t(at + 16 + 12 * g);
                if (at32(table, p + 4) < at32(table, p) || (g > 0 && at32(table, p) <= at32(table, p - 8)))
                    ascending = false;
            }
        }
    }
    if (ascending) FUZZ_CHECK(glyph == plainGlyph(table, length, codePoint));
    std::free(table);
    return 0;
}
