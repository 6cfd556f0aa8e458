#include "import/codepages.h"

#include <cstring>

#include "import/cp1251.h"
#include "import/entities.h"

namespace {

// Code page 866, upper half. The letters and F0-F7, F8, FA, FC, FD, FF are the Windows-1251
// characters; box drawing (B0-DF) and F9, FB, FE become look-alikes: 2D "-", 2B "+", A6 broken bar,
// AC not sign, 4C "L", 54 "T", E3 Cyrillic small ghe, 3D "=", 95 bullet, 76 "v".
constexpr uint8_t kAsciiHigh[128] = {
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,  // 80
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,  // 90
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,  // A0
    0x2D, 0x2D, 0x2D, 0xA6, 0x2B, 0xA6, 0xA6, 0xAC, 0xAC, 0xA6, 0xA6, 0xAC, 0x2D, 0x2D, 0x2D, 0xAC,  // B0
    0x4C, 0x2B, 0x54, 0x2B, 0x2D, 0x2B, 0xA6, 0xA6, 0x4C, 0xE3, 0xA6, 0x54, 0xA6, 0x3D, 0x2B, 0xA6,  // C0
    0xA6, 0x54, 0x54, 0x4C, 0x4C, 0x2D, 0xE3, 0x2B, 0x2B, 0x2D, 0x2D, 0x2D, 0x2D, 0xA6, 0xA6, 0x2D,  // D0
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,  // E0
    0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB0, 0x95, 0xB7, 0x76, 0xB9, 0xA4, 0xA6, 0xA0,  // F0
};

// KOI8-R, upper half. The letters, A3, B3, 9C, 9E and BF are the Windows-1251 characters; the
// no-break space 9A becomes a plain space; box drawing and the other signs become look-alikes as
// above, and 3F "?".
constexpr uint8_t kKoi8rHigh[128] = {
    0x2D, 0xA6, 0x2D, 0xAC, 0x4C, 0x2D, 0x2B, 0x2B, 0x54, 0x2B, 0x2B, 0x2D, 0x2D, 0x2D, 0xA6, 0xA6,  // 80
    0x2D, 0x2D, 0x2D, 0x3F, 0xA6, 0x95, 0x76, 0x3F, 0x3F, 0x3F, 0x20, 0x3F, 0xB0, 0x3F, 0xB7, 0x3F,  // 90
    0x3D, 0xA6, 0x2D, 0xB8, 0xE3, 0xE3, 0xAC, 0xAC, 0xAC, 0x4C, 0x4C, 0x4C, 0x2D, 0x2D, 0x2D, 0xA6,  // A0
    0xA6, 0xA6, 0xA6, 0xA8, 0xA6, 0xA6, 0x54, 0x54, 0x54, 0xA6, 0xA6, 0xA6, 0x2B, 0x2B, 0x2B, 0xA9,  // B0
    0xFE, 0xE0, 0xE1, 0xF6, 0xE4, 0xE5, 0xF4, 0xE3, 0xF5, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,  // C0
    0xEF, 0xFF, 0xF0, 0xF1, 0xF2, 0xF3, 0xE6, 0xE2, 0xFC, 0xFB, 0xE7, 0xF8, 0xFD, 0xF9, 0xF7, 0xFA,  // D0
    0xDE, 0xC0, 0xC1, 0xD6, 0xC4, 0xC5, 0xD4, 0xC3, 0xD5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,  // E0
    0xCF, 0xDF, 0xD0, 0xD1, 0xD2, 0xD3, 0xC6, 0xC2, 0xDC, 0xDB, 0xC7, 0xD8, 0xDD, 0xD9, 0xD7, 0xDA,  // F0
};

constexpr CodePageTable withLowerHalf(const uint8_t (&high)[128]) {
    CodePageTable t = {};
    for (int c = 0; c < 0x80; ++c) t.byte[c] = uint8_t(c);
    for (int c = 0x80; c < 0x100; ++c) t.byte[c] = high[c - 0x80];
    return t;
}

// The vowels A a O o Ie ie I i U u of each single-byte code page, in the order ANSI, ASCII, KOI8R.
constexpr uint8_t kVowels[3][10] = {
    {0xC0, 0xE0, 0xCE, 0xEE, 0xC5, 0xE5, 0xC8, 0xE8, 0xD3, 0xF3},
    {0x80, 0xA0, 0x8E, 0xAE, 0x85, 0xA5, 0x88, 0xA8, 0x93, 0xE3},
    {0xE1, 0xC1, 0xEF, 0xCF, 0xE5, 0xC5, 0xE9, 0xC9, 0xF5, 0xD5},
};

constexpr uint32_t kRankedBytes = 5;

// An entity at `read` (an "&"): the named table first, then the basic one.
inline bool tryEntity(const uint8_t*& read, const uint8_t* end, uint8_t*& write, uint32_t& written) {
    return decodeEntity(kNamedEntities, false, read, end, write, written) ||
           decodeEntity(kBasicEntities, true, read, end, write, written);
}

// Single-byte code pages: the stretches between ampersands go through the table in a plain loop.
// Until the first entity is decoded the text does not move, so the identity table need not write.
uint32_t convertSingleByte(uint8_t* text, uint32_t length, const uint8_t* table) {
    const uint8_t* read = text;
    const uint8_t* end = text + length;
    uint8_t* write = text;
    uint32_t written = 0;
    while (read < end) {
        const auto* amp = static_cast<const uint8_t*>(std::memchr(read, '&', size_t(end - read)));
        const uint8_t* stop = amp ? amp : end;
        auto run = uint32_t(stop - read);
        if (table) {
            for (uint32_t i = 0; i < run; ++i) write[i] = table[read[i]];
        } else if (write != read) {
            std::memmove(write, read, run);
        }
        write += run;
        read = stop;
        written += run;
        if (!amp) break;
        if (!tryEntity(read, end, write, written)) {
            *write++ = table ? table['&'] : '&';
            ++read;
            ++written;
        }
    }
    return written;
}

uint32_t convertUtf8(uint8_t* text, uint32_t length, bool entities) {
    const uint8_t* read = text;
    const uint8_t* end = text + length;
    uint8_t* write = text;
    uint32_t written = 0;
    while (read < end) {
        uint8_t b0 = *read;
        auto left = uint32_t(end - read);
        if (b0 < 0x80) {
            if (b0 == '&' && entities && tryEntity(read, end, write, written)) continue;
            *write++ = b0;
            ++read;
        } else if (b0 & 0x20) {
            // E0-FF and A0-BF: a three-byte form; the first three bytes of a four-byte one read alike.
            if (left >= 3) {
                auto unit = uint16_t(((b0 & 0x0F) << 12) | ((read[1] & 0x3F) << 6) | (read[2] & 0x3F));
                *write++ = unicodeTo1251(unit);
                read += 3;
            } else {
                *write++ = b0;
                ++read;
            }
        } else {
            if (left >= 2) {
                auto unit = uint16_t(((b0 & 0x1F) << 6) | (read[1] & 0x3F));
                *write++ = unicodeTo1251(unit);
                read += 2;
            } else {
                *write++ = b0;
                ++read;
            }
        }
        ++written;
    }
    return written;
}

}  // namespace

constexpr CodePageTable kAsciiTo1251 = withLowerHalf(kAsciiHigh);
constexpr CodePageTable kKoi8rTo1251 = withLowerHalf(kKoi8rHigh);

uint32_t convertToDisplay(uint8_t* text, uint32_t length, int32_t encoding, uint8_t documentFormat) {
    if (!text) return 0;
    switch (encoding) {
    case ANSI: return convertSingleByte(text, length, nullptr);
    case ASCII: return convertSingleByte(text, length, kAsciiTo1251.byte);
    case KOI8R: return convertSingleByte(text, length, kKoi8rTo1251.byte);
    case UTF8: return convertUtf8(text, length, documentFormat == HTML || documentFormat == FB2);
    default: return length;
    }
}

Encoding guessEncoding(const uint8_t* text, uint32_t length) {
    // Two-byte UTF-8 sequences: P in all, Q runs of four in a row.
    uint64_t pairs = 0, fullRuns = 0;
    uint32_t run = 0;
    for (uint32_t i = 0; i < length;) {
        if (i + 1 < length && (text[i] & 0xE0) == 0xC0 && (text[i + 1] & 0xC0) == 0x80) {
            ++pairs;
            if (++run == 4) {
                run = 0;
                ++fullRuns;
            }
            i += 2;
        } else {
            run = 0;
            ++i;
        }
    }
    // An empty text has no pairs and is no UTF-8. With one or two pairs there cannot be a run of four
    // yet: a short word of two-byte letters counts as UTF-8 once the share of pairs is there.
    uint64_t others = length - pairs;
    if (pairs && pairs * 100 / others >= 5) {
        uint64_t thirds = pairs / 3;
        if (thirds == 0 || fullRuns * 100 / thirds >= 20) return UTF8;
    }

    uint32_t counts[256] = {};
    for (uint32_t i = 0; i < length; ++i) ++counts[text[i]];

    // The five most frequent upper-half bytes; on equal counts the smaller byte first.
    bool taken[256] = {};
    uint8_t ranked[kRankedBytes] = {};
    for (uint32_t r = 0; r < kRankedBytes; ++r) {
        int best = -1;
        for (int c = 0x80; c < 0x100; ++c) {
            if (!taken[c] && (best < 0 || counts[c] > counts[best])) best = c;
        }
        taken[best] = true;
        ranked[r] = uint8_t(best);
    }

    Encoding result = ANSI;
    uint32_t bestHits = 0;
    const Encoding order[3] = {ANSI, ASCII, KOI8R};
    for (int e = 0; e < 3; ++e) {
        uint32_t hits = 0;
        for (uint8_t b : ranked) {
            for (uint8_t v : kVowels[e]) hits += b == v;
        }
        if (hits > bestHits) {
            bestHits = hits;
            result = order[e];
        }
    }
    return result;
}
