#include "import/display_conversion.h"

#include <cstring>

#include "import/cp1251.h"
#include "import/display_vectors.h"
#include "import/entities.h"
#include "import/rtf_codepages.h"
#include "settings/byte_words.h"
#include "settings/document_types.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

DisplayTable tableOf1251() {
    DisplayTable t = {};
    for (int c = 0; c < 256; ++c) t.unit[c] = kUnicodeOf1251.unit[c] ? kUnicodeOf1251.unit[c] : kReplacement;
    t.unit[0] = ' ';
    return t;
}

// Code page 866 and KOI8-R: the RTF reader's tables of the single-byte code pages hold their upper
// halves; the lower halves are ASCII.
DisplayTable tableOfCodePage(uint16_t number) {
    DisplayTable t = {};
    for (int c = 1; c < 0x80; ++c) t.unit[c] = char16_t(c);
    t.unit[0] = ' ';
    for (const SingleByteCodePage& page : kSingleByteCodePages)
        if (page.number == number)
            for (int c = 0x80; c < 0x100; ++c) t.unit[c] = page.unit[c - 0x80];
    return t;
}

// Where the conversion stands: the next byte to read, the next unit to write, and where the last
// character taken one at a time began in the display text (an offset inside it maps there).
struct Cursor {
    const uint8_t* read;
    char16_t* write;
    char16_t* lastStart;
};

inline void putCharacter(char16_t*& write, uint32_t character) {
    if (character < 0x10000) {
        *write++ = char16_t(character);
    } else {
        character -= 0x10000;
        *write++ = char16_t(0xD800 + (character >> 10));
        *write++ = char16_t(0xDC00 + (character & 0x3FF));
    }
}

// An entity at the cursor (an "&"), taken when it is one.
inline bool takeEntity(Cursor& c, const uint8_t* end) {
    uint32_t character = 0;
    if (!decodeAnyEntity(c.read, end, character)) return false;
    putCharacter(c.write, character);
    return true;
}

// n bytes through the table, eight at a time from one load.
inline void widen(const uint8_t* from, uint32_t n, char16_t* to, const char16_t* table) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v = loadWord(from + i);
        // Unrolled, so that each byte's shift is a constant.
#pragma GCC unroll 8
        for (uint32_t k = 0; k < 8; ++k) to[i + k] = table[(v >> (8 * k)) & 0xFF];
    }
    for (; i < n; ++i) to[i] = table[from[i]];
}

// The zero bytes of a word whose bytes are all below 80, each flagged exactly.
inline uint64_t zeroBytes(uint64_t v) { return ~((v + 0x7F7F7F7F7F7F7F7Full) | v) & kHighBits; }

// Four bytes (the low half of a word) as four 16-bit lanes.
inline uint64_t spread(uint64_t v) {
    uint64_t x = (v | v << 16) & 0x0000FFFF0000FFFFull;
    return (x | x << 8) & 0x00FF00FF00FF00FFull;
}

// Windows-1251 without the table where a word allows: ASCII is itself and the basic Cyrillic letters
// C0-FF are U+0410 to U+044F, 350 above their bytes; only a word holding a zero or a byte of 80-BF
// (the signs and the rarer letters) needs the look-ups.
constexpr char16_t kBasicCyrillicShift = 0x350;

inline void widen1251(const uint8_t* from, uint32_t n, char16_t* to, const char16_t* table) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v = loadWord(from + i);
        if ((v & ~(v << 1) & kHighBits) | zeroBytes(v & ~kHighBits)) {
            for (uint32_t k = 0; k < 8; ++k) to[i + k] = table[(v >> (8 * k)) & 0xFF];
            continue;
        }
        uint64_t low = spread(v & 0xFFFFFFFF), high = spread(v >> 32);
        low += (low >> 7 & 0x0001000100010001ull) * kBasicCyrillicShift;
        high += (high >> 7 & 0x0001000100010001ull) * kBasicCyrillicShift;
        std::memcpy(to + i, &low, 8);
        std::memcpy(to + i + 4, &high, 8);
    }
    for (; i < n; ++i) to[i] = table[from[i]];
}

struct Conversion {
    const char16_t* table;  // null for UTF-8
    bool entities;
    DisplayVectors vectors;  // what the processor has
};

// An "&" at the cursor: its entity, or the "&" itself.
inline void takeAmpersand(Cursor& c, const uint8_t* end) {
    c.lastStart = c.write;
    if (!takeEntity(c, end)) {
        *c.write++ = '&';
        ++c.read;
    }
}

// Single-byte code pages up to `stop`: the stretches between ampersands through the table (Windows-1251
// sixteen bytes at a time where the processor can); an entity that begins before `stop` may end after
// it.
void singleByteRange(Cursor& c, const uint8_t* stop, const uint8_t* end, const Conversion& how) {
    const char16_t* table = how.table;
    bool ansi = table == displayTable(ANSI).unit;
    while (c.read < stop) {
        if (ansi && how.vectors != DisplayVectors::None) {
            uint32_t done = widen1251Vectors(c.read, uint32_t(stop - c.read), c.write, table);
            c.read += done;
            c.write += done;
            if (c.read < stop && *c.read == '&') {
                takeAmpersand(c, end);
                continue;
            }
        }
        const auto* amp = static_cast<const uint8_t*>(std::memchr(c.read, '&', size_t(stop - c.read)));
        const uint8_t* runEnd = amp ? amp : stop;
        auto run = uint32_t(runEnd - c.read);
        if (ansi)
            widen1251(c.read, run, c.write, table);
        else
            widen(c.read, run, c.write, table);
        c.write += run;
        c.read = runEnd;
        if (!amp) break;
        takeAmpersand(c, end);
    }
}

// One UTF-8 character (or a byte that starts none) at the cursor, which lies before `end`.
void utf8Character(Cursor& c, const uint8_t* end, bool entities) {
    const uint8_t* r = c.read;
    uint32_t b0 = r[0];
    auto left = size_t(end - r);
    c.lastStart = c.write;
    if (b0 < 0x80) {
        if (b0 == '&' && entities && takeEntity(c, end)) return;
        *c.write++ = b0 ? char16_t(b0) : char16_t(' ');
        ++c.read;
        return;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left >= 2 && (r[1] & 0xC0) == 0x80) {
            *c.write++ = char16_t((b0 & 0x1F) << 6 | (r[1] & 0x3F));
            c.read += 2;
            return;
        }
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        // The range of the second byte is narrower after E0 (no overlong form) and ED (no surrogate).
        uint32_t low = b0 == 0xE0 ? 0xA0 : 0x80, high = b0 == 0xED ? 0x9F : 0xBF;
        if (left >= 3 && r[1] >= low && r[1] <= high && (r[2] & 0xC0) == 0x80) {
            *c.write++ = char16_t((b0 & 0x0F) << 12 | (r[1] & 0x3F) << 6 | (r[2] & 0x3F));
            c.read += 3;
            return;
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        // After F0 no overlong form, after F4 nothing beyond U+10FFFF.
        uint32_t low = b0 == 0xF0 ? 0x90 : 0x80, high = b0 == 0xF4 ? 0x8F : 0xBF;
        if (left >= 4 && r[1] >= low && r[1] <= high && (r[2] & 0xC0) == 0x80 && (r[3] & 0xC0) == 0x80) {
            putCharacter(c.write,
                         (b0 & 0x07) << 18 | (r[1] & 0x3Fu) << 12 | (r[2] & 0x3Fu) << 6 | (r[3] & 0x3Fu));
            c.read += 4;
            return;
        }
    }
    *c.write++ = kUnicodeOf1251.unit[b0] ? kUnicodeOf1251.unit[b0] : kReplacement;
    ++c.read;
}

// Eight bytes below 80 as eight units.
inline void widenAscii(uint64_t v, char16_t* to) {
    for (uint32_t k = 0; k < 8; ++k) to[k] = char16_t((v >> (8 * k)) & 0xFF);
}

constexpr uint64_t kPairMask = 0xC0E0C0E0C0E0C0E0ull;  // lead 110xxxxx, trail 10xxxxxx, four times
constexpr uint64_t kPairPattern = 0x80C080C080C080C0ull;
constexpr uint64_t kLeadBits = 0x001E001E001E001Eull;  // all clear in C0 and C1, which lead overlong forms
constexpr uint64_t kLeadCarry = 0x0020002000200020ull;

// UTF-8 up to `stop`. While eight bytes are left before it, a word at a time gives the run it starts
// with: plain ASCII (up to eight bytes, up to an ampersand where entities are decoded, up to a zero)
// or two-byte letters (a Russian word, up to four); the same results as the steps one character at a
// time, without their chain of dependent loads. A word's units are stored whole: the display never
// runs ahead of the raw text in units, so eight units past the writing lie inside the block.
void utf8Range(Cursor& c, const uint8_t* stop, const uint8_t* end, bool entities, DisplayVectors vectors) {
    // Sixteen bytes at a time where the processor can, each stop taken one character at a time.
    while (vectors != DisplayVectors::None && stop - c.read >= kUtf8VectorReach) {
        c.read += utf8Vectors(c.read, stop, c.write, entities, vectors);
        if (stop - c.read >= kUtf8VectorReach) utf8Character(c, end, entities);
    }
    while (stop - c.read >= 8) {
        uint64_t v = loadWord(c.read);
        if (!(v & 0x80)) {
            uint64_t stops =
                (v & kHighBits) | zeroBytes(v & ~kHighBits) | (entities ? bytesEqual(v, '&') : 0);
            uint32_t n = stops ? lowestFlaggedByte(stops) : 8;
            if (n) {
                widenAscii(v, c.write);
                c.write += n;
                c.read += n;
                continue;
            }
        } else if ((v & 0xE0) == 0xC0) {
            // A pair is a letter when its bytes fit the pattern and its lead is no C0 or C1: adding 1E to
            // the lead's bits 1-4 carries into bit 5 unless they are all clear.
            uint64_t bad = ((v & kPairMask) ^ kPairPattern) | (~((v & kLeadBits) + kLeadBits) & kLeadCarry);
            uint32_t m = bad ? uint32_t(__builtin_ctzll(bad) / 16) : 4;
            if (m) {
                uint64_t units = ((v & 0x001F001F001F001Full) << 6) | ((v >> 8) & 0x003F003F003F003Full);
                std::memcpy(c.write, &units, 8);
                c.write += m;
                c.read += size_t(m) * 2;
                continue;
            }
        }
        utf8Character(c, end, entities);
    }
    while (c.read < stop) utf8Character(c, end, entities);
}

void convertRange(Cursor& c, const uint8_t* stop, const uint8_t* end, const Conversion& how) {
    if (how.table)
        singleByteRange(c, stop, end, how);
    else
        utf8Range(c, stop, end, how.entities, how.vectors);
}

}  // namespace

const DisplayTable& displayTable(int32_t encoding) {
    static const DisplayTable of1251 = tableOf1251();
    static const DisplayTable of866 = tableOfCodePage(866);
    static const DisplayTable ofKoi8r = tableOfCodePage(20866);
    return encoding == ASCII ? of866 : encoding == KOI8R ? ofKoi8r : of1251;
}

uint32_t convertToDisplay(const uint8_t* raw, uint32_t length, int32_t encoding, uint8_t documentFormat,
                          char16_t* display, uint32_t* offsets, uint32_t offsetCount) {
    if (!raw || !display) return 0;
    Conversion how = {nullptr, true, displayVectors()};
    if (encoding == UTF8)
        how.entities = documentFormat == HTML || documentFormat == FB2;
    else
        how.table = displayTable(encoding).unit;
    const uint8_t* end = raw + length;
    Cursor c = {raw, display, display};
    for (uint32_t i = 0; i < offsetCount; ++i) {
        const uint8_t* stop = offsets[i] < length ? raw + offsets[i] : end;
        if (c.read < stop) convertRange(c, stop, end, how);
        // Past the offset: it lies inside the last character taken, which began at lastStart. (An
        // offset out of order, behind the last one, maps the same way.)
        offsets[i] = uint32_t((c.read > stop ? c.lastStart : c.write) - display);
    }
    convertRange(c, end, end, how);
    return uint32_t(c.write - display);
}
