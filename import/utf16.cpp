/*
 * Recognises a byte order mark and turns UTF-16 of either byte order into UTF-8. The converter
 * does not look for a mark itself: one left at the start is converted like other text, so
 * markLength gives the bytes to skip first. Malformed input does not stop it; U+FFFD takes its
 * place.
 */
#include "import/utf16.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

inline bool isHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

inline uint32_t unitAt(const uint8_t* p, bool bigEndian) {
    return bigEndian ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
}

inline uint8_t* putUtf8(uint8_t* out, uint32_t c) {
    if (c < 0x80) {
        *out++ = uint8_t(c);
    } else if (c < 0x800) {
        *out++ = uint8_t(0xC0 | c >> 6);
        *out++ = uint8_t(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = uint8_t(0xE0 | c >> 12);
        *out++ = uint8_t(0x80 | (c >> 6 & 0x3F));
        *out++ = uint8_t(0x80 | (c & 0x3F));
    } else {
        *out++ = uint8_t(0xF0 | c >> 18);
        *out++ = uint8_t(0x80 | (c >> 12 & 0x3F));
        *out++ = uint8_t(0x80 | (c >> 6 & 0x3F));
        *out++ = uint8_t(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

TextMark textMarkOf(const uint8_t* bytes, uint32_t length) {
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return Utf8Mark;
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return Utf16LeMark;
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return Utf16BeMark;
    return NoMark;
}

uint32_t markLength(TextMark mark) {
    switch (mark) {
    case Utf8Mark: return 3;
    case Utf16LeMark:
    case Utf16BeMark: return 2;
    default: return 0;
    }
}

// `out` needs room for three bytes per whole unit and three more for an odd last byte: 5 bytes of
// input can give 9.
uint32_t utf16ToUtf8(const uint8_t* bytes, uint32_t length, bool bigEndian, uint8_t* out) {
    uint8_t* start = out;
    uint32_t i = 0;
    while (length - i >= 2) {
        uint32_t u = unitAt(bytes + i, bigEndian);
        i += 2;
        if (u < 0x80) {
            *out++ = uint8_t(u);
            continue;
        }
        if (isHighSurrogate(u) && length - i >= 2 && isLowSurrogate(unitAt(bytes + i, bigEndian))) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (unitAt(bytes + i, bigEndian) - 0xDC00);
            i += 2;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            // Only the lone surrogate is consumed; the unit after it is read afresh.
            u = kReplacement;
        }
        out = putUtf8(out, u);
    }
    // A single byte left over is half a unit.
    if (i < length) out = putUtf8(out, kReplacement);
    return uint32_t(out - start);
}
