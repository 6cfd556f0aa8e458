#include "import/display_vectors.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <tmmintrin.h>

// The i686 build may not assume SSE2, nor either build SSSE3: only these routines are compiled for
// them, and run only after the processor said it has them.
#define SSE2_CODE __attribute__((target("sse2")))
#define SSSE3_CODE __attribute__((target("ssse3")))

namespace {

constexpr char16_t kBasicCyrillicShift = 0x350;  // C0-FF are U+0410 to U+044F

SSE2_CODE inline uint32_t bytesWhere(__m128i v, uint8_t mask, uint8_t value) {
    return uint32_t(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(mask))), _mm_set1_epi8(char(value)))));
}

SSE2_CODE inline uint32_t bytesEqualTo(__m128i v, uint8_t value) {
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(value)))));
}

// The characters of eight two-byte forms, each lead in the low byte of its lane.
SSE2_CODE inline __m128i pairUnits(__m128i lanes) {
    return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lanes, _mm_set1_epi16(0x1F)), 6),
                        _mm_and_si128(_mm_srli_epi16(lanes, 8), _mm_set1_epi16(0x3F)));
}

// Eight lanes of two bytes each, a byte and the byte after it (b | next << 8), as the unit the byte
// begins: itself when it is ASCII, else the two-byte form's character.
SSE2_CODE inline __m128i unitsBegun(__m128i lanes) {
    __m128i high = _mm_srai_epi16(_mm_slli_epi16(lanes, 8), 15);  // all ones where the byte is 80 or above
    return _mm_or_si128(_mm_and_si128(high, pairUnits(lanes)),
                        _mm_andnot_si128(high, _mm_and_si128(lanes, _mm_set1_epi16(0xFF))));
}

// What a block of sixteen bytes holds: the bytes to take (0: the first needs the walk), and which of
// them lead and trail two-byte forms.
struct Utf8Block {
    uint32_t take, leads, trails;
};

SSE2_CODE inline Utf8Block utf8Block(__m128i v, bool entities) {
    uint32_t stops = bytesEqualTo(v, 0) | (entities ? bytesEqualTo(v, '&') : 0);
    if (!_mm_movemask_epi8(v)) return {stops ? uint32_t(__builtin_ctz(stops)) : 16, 0, 0};
    uint32_t leads = bytesWhere(v, 0xE0, 0xC0), trails = bytesWhere(v, 0xC0, 0x80);
    // A lead whose next byte is no trail, or a trail after no lead, ends the run at the lead or the
    // trail; so do the leads of longer forms (E0-FF) and of overlong ones (C0, C1). A lead in the last
    // byte is looked at with the next block.
    uint32_t bad = stops | bytesWhere(v, 0xE0, 0xE0) | bytesWhere(v, 0xFE, 0xC0) | (trails & ~(leads << 1)) |
                   (leads & ~(trails >> 1) & 0x7FFF);
    uint32_t take = bad ? uint32_t(__builtin_ctz(bad)) : leads & 0x8000 ? 15 : 16;
    return {take, leads, trails};
}

// A block of ASCII alone or of eight letters alone, stored whole: the units written, or 0 when the
// block mixes them.
SSE2_CODE inline uint32_t plainBlock(__m128i v, const Utf8Block& b, char16_t* out) {
    if (!b.leads) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
        return b.take;
    }
    if (b.take == 16 && b.leads == 0x5555) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pairUnits(v));
        return 8;
    }
    return 0;
}

// The shuffles that put the lanes a mask of eight bits keeps first, in order, for SSSE3's byte shuffle.
struct LaneShuffles {
    uint8_t byte[256][16];
};

constexpr LaneShuffles makeLaneShuffles() {
    LaneShuffles t{};
    for (uint32_t mask = 0; mask < 256; ++mask) {
        uint32_t at = 0;
        for (uint32_t lane = 0; lane < 8; ++lane) {
            if (!(mask >> lane & 1)) continue;
            t.byte[mask][at++] = uint8_t(2 * lane);
            t.byte[mask][at++] = uint8_t(2 * lane + 1);
        }
        while (at < 16) t.byte[mask][at++] = 0x80;
    }
    return t;
}

constexpr LaneShuffles kLaneShuffles = makeLaneShuffles();

SSE2_CODE uint32_t utf8Sse2(const uint8_t* from, const uint8_t* stop, char16_t*& to, bool entities) {
    const uint8_t* p = from;
    char16_t* out = to;
    alignas(16) char16_t begun[16];
    while (stop - p >= kUtf8VectorReach) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        Utf8Block b = utf8Block(v, entities);
        if (!b.take) break;
        if (uint32_t units = plainBlock(v, b, out)) {
            out += units;
            p += b.take;
            continue;
        }
        // The unit each byte would begin, then those of the bytes that begin a character, in order (a
        // trail's lane is written over by the next one kept).
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        _mm_store_si128(reinterpret_cast<__m128i*>(begun), unitsBegun(_mm_unpacklo_epi8(v, next)));
        _mm_store_si128(reinterpret_cast<__m128i*>(begun + 8), unitsBegun(_mm_unpackhi_epi8(v, next)));
        uint32_t begins = ~b.trails, w = 0;
        for (uint32_t i = 0; i < b.take; ++i) {
            out[w] = begun[i];
            w += begins >> i & 1;
        }
        out += w;
        p += b.take;
    }
    to = out;
    return uint32_t(p - from);
}

SSSE3_CODE uint32_t utf8Ssse3(const uint8_t* from, const uint8_t* stop, char16_t*& to, bool entities) {
    const uint8_t* p = from;
    char16_t* out = to;
    while (stop - p >= kUtf8VectorReach) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        Utf8Block b = utf8Block(v, entities);
        if (!b.take) break;
        if (uint32_t units = plainBlock(v, b, out)) {
            out += units;
            p += b.take;
            continue;
        }
        // The unit each byte would begin; the lanes of the bytes that begin a character (of the bytes
        // taken) shuffled to the front of each half, each half stored where the last one ended.
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        uint32_t begins = ~b.trails & ((1u << b.take) - 1);
        uint32_t low = begins & 0xFF, high = begins >> 8;
        __m128i lowUnits =
            _mm_shuffle_epi8(unitsBegun(_mm_unpacklo_epi8(v, next)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneShuffles.byte[low])));
        __m128i highUnits =
            _mm_shuffle_epi8(unitsBegun(_mm_unpackhi_epi8(v, next)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneShuffles.byte[high])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lowUnits);
        out += __builtin_popcount(low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), highUnits);
        out += __builtin_popcount(high);
        p += b.take;
    }
    to = out;
    return uint32_t(p - from);
}

}  // namespace

DisplayVectors displayVectors() {
    static const DisplayVectors level = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d)) return DisplayVectors::None;
        return c & bit_SSSE3  ? DisplayVectors::Ssse3
               : d & bit_SSE2 ? DisplayVectors::Sse2
                              : DisplayVectors::None;
    }();
    return level;
}

SSE2_CODE uint32_t widen1251Vectors(const uint8_t* from, uint32_t n, char16_t* to, const char16_t* table) {
    const __m128i zero = _mm_setzero_si128(), shift = _mm_set1_epi16(kBasicCyrillicShift);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        // The basic Cyrillic letters are 350 above their bytes; the signs and rarer letters of 80-BF
        // and the zero byte (a space) are put right through the table afterwards.
        __m128i letters =
            _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0xC0)));
        __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(v, zero),
                                    _mm_and_si128(_mm_unpacklo_epi8(letters, letters), shift));
        __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(v, zero),
                                     _mm_and_si128(_mm_unpackhi_epi8(letters, letters), shift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), high);
        for (uint32_t others = bytesWhere(v, 0xC0, 0x80) | bytesEqualTo(v, 0); others; others &= others - 1) {
            auto k = uint32_t(__builtin_ctz(others));
            to[i + k] = table[from[i + k]];
        }
        // The bytes before an "&" are done; the entity is the caller's.
        if (uint32_t amp = bytesEqualTo(v, '&')) return i + uint32_t(__builtin_ctz(amp));
    }
    return i;
}

uint32_t utf8Vectors(const uint8_t* from, const uint8_t* stop, char16_t*& to, bool entities,
                     DisplayVectors level) {
    switch (level) {
    case DisplayVectors::Ssse3: return utf8Ssse3(from, stop, to, entities);
    case DisplayVectors::Sse2: return utf8Sse2(from, stop, to, entities);
    case DisplayVectors::None: break;
    }
    return 0;
}

#else

DisplayVectors displayVectors() { return DisplayVectors::None; }
uint32_t widen1251Vectors(const uint8_t*, uint32_t, char16_t*, const char16_t*) { return 0; }
uint32_t utf8Vectors(const uint8_t*, const uint8_t*, char16_t*&, bool, DisplayVectors) { return 0; }

#endif
