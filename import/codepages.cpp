#include "import/codepages.h"

#include <cstring>

#include "import/cp1251.h"
#include "import/entities.h"
#include "import/rtf_codepages.h"

#include "settings/byte_words.h"

namespace {

// Code page 866 and KOI8-R to Windows-1251: each byte's character (as the RTF reader's tables of the
// single-byte code pages hold it) converted as the system's conversion converts it. The letters and
// the signs Windows-1251 has stay what they are; box drawing, blocks and the other signs become the
// conversion's look-alikes ("-", "+", "L", "T", "=", the broken bar, the not sign, Cyrillic small
// ghe, the bullet, "v") or "?". The lower halves are ASCII in all three.
CodePageTable throughSystemConversion(uint16_t codePage) {
    CodePageTable t = {};
    for (int c = 0; c < 0x80; ++c) t.byte[c] = uint8_t(c);
    for (const SingleByteCodePage& page : kSingleByteCodePages)
        if (page.number == codePage)
            for (int c = 0x80; c < 0x100; ++c) t.byte[c] = unicodeTo1251(page.unit[c - 0x80]);
    return t;
}

// KOI8-R's no-break space (9A) becomes a plain space, where the system's conversion would keep it as
// Windows-1251's A0.
CodePageTable koi8rTo1251() {
    CodePageTable t = throughSystemConversion(20866);
    t.byte[0x9A] = ' ';
    return t;
}

// The vowels A a O o Ie ie I i U u of each single-byte code page, in the order ANSI, ASCII, KOI8R.
constexpr uint8_t kVowels[3][10] = {
    {0xC0, 0xE0, 0xCE, 0xEE, 0xC5, 0xE5, 0xC8, 0xE8, 0xD3, 0xF3},
    {0x80, 0xA0, 0x8E, 0xAE, 0x85, 0xA5, 0x88, 0xA8, 0x93, 0xE3},
    {0xE1, 0xC1, 0xEF, 0xCF, 0xE5, 0xC5, 0xE9, 0xC9, 0xF5, 0xD5},
};

constexpr uint32_t kRankedBytes = 5;

// An entity at `read` (an "&"): its character as the system's conversion gives it.
inline bool tryEntity(const uint8_t*& read, const uint8_t* end, uint8_t*& write, uint32_t& written) {
    uint32_t character = 0;
    if (!decodeAnyEntity(read, end, character)) return false;
    *write++ = character < 0x10000 ? unicodeTo1251(uint16_t(character)) : '?';
    ++written;
    return true;
}

// Translates n bytes through the table; eight at a time through one load and one store, which keeps
// the loop at the speed of the table look-ups. The text is converted in place, so `to` never runs
// ahead of `from`.
inline void translate(const uint8_t* from, uint8_t* to, uint32_t n, const uint8_t* table) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v = loadWord(from + i);
        uint64_t r = uint64_t(table[v & 0xFF]) | uint64_t(table[(v >> 8) & 0xFF]) << 8 |
                     uint64_t(table[(v >> 16) & 0xFF]) << 16 | uint64_t(table[(v >> 24) & 0xFF]) << 24 |
                     uint64_t(table[(v >> 32) & 0xFF]) << 32 | uint64_t(table[(v >> 40) & 0xFF]) << 40 |
                     uint64_t(table[(v >> 48) & 0xFF]) << 48 | uint64_t(table[v >> 56]) << 56;
        std::memcpy(to + i, &r, 8);
    }
    for (; i < n; ++i) to[i] = table[from[i]];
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
            translate(read, write, run, table);
        } else if (write != read) {
            std::memmove(write, read, run);
        }
        write += run;
        read = stop;
        if (!amp) break;
        if (!tryEntity(read, end, write, written)) {
            *write++ = '&';  // the lower half of every table is the identity
            ++read;
        }
    }
    return uint32_t(write - text);
}

// One UTF-8 step where fewer than three bytes are left: a form cut off by the end is copied.
inline void utf8Tail(const uint8_t*& read, const uint8_t* end, uint8_t*& write) {
    uint8_t b0 = *read;
    auto left = uint32_t(end - read);
    if (b0 >= 0x80 && !(b0 & 0x20) && left >= 2) {
        *write++ = unicodeTo1251(uint16_t(((b0 & 0x1F) << 6) | (read[1] & 0x3F)));
        read += 2;
    } else {
        *write++ = b0;  // ASCII, or a cut-off form
        ++read;
    }
}

// One step with at least three bytes left: every form is whole, and the step needs no branch on the
// kind of form.
inline void utf8Step(const uint8_t*& read, const uint8_t* end, uint8_t*& write, bool entities,
                     uint32_t& written) {
    uint32_t b0 = read[0], b1 = read[1], b2 = read[2];
    if (b0 == '&' && entities && tryEntity(read, end, write, written)) return;
    // high: 1 from 80 on; wide: 1 for a three-byte form. Arithmetic, not branches: Russian text
    // changes between one- and two-byte characters every few letters.
    uint32_t high = b0 >> 7, wide = high & (b0 >> 5);
    uint32_t step = 1 + high + wide;
    uint32_t lead = b0 & (0x7F >> (high + high + wide));  // 7F, 1F or 0F
    uint32_t unit = (lead << (6 * (high + wide))) | (((b1 & 0x3F) << (6 * wide)) & (0u - high)) |
                    ((b2 & 0x3F) & (0u - wide));
    *write++ = unicodeTo1251(uint16_t(unit));
    read += step;
}

constexpr uint64_t kPairMask = 0xC0E0C0E0C0E0C0E0ull;  // lead 110xxxxx, trail 10xxxxxx, four times
constexpr uint64_t kPairPattern = 0x80C080C080C080C0ull;

// No validation: a byte below 80 stands for itself; one with bit 20 set (A0-BF, E0-FF) starts a
// three-byte form (so the first three bytes of a four-byte form are read as one); any other a two-byte
// form. A form cut off by the end of the text is copied.
uint32_t convertUtf8(uint8_t* text, uint32_t length, bool entities) {
    const uint8_t* read = text;
    const uint8_t* end = text + length;
    uint8_t* write = text;
    uint32_t written = 0;  // counted by the entity look-up only
    while (end - read >= 8) {
        // From eight bytes at once, the run they start with: two-byte letters (a Russian word, up to
        // four) or plain ASCII (up to eight, and up to an ampersand where entities are decoded). The
        // same results as the steps below, without their chain of dependent loads.
        uint64_t v = loadWord(read);
        if (!(v & 0x80)) {
            uint64_t stops = (v & kHighBits) | (entities ? bytesEqual(v, '&') : 0);
            if (!stops) {
                std::memcpy(write, &v, 8);
                write += 8;
                read += 8;
                continue;
            }
            uint32_t n = lowestFlaggedByte(stops);
            if (n) {
                // The text is converted in place: once the writing lags the reading by a whole word,
                // the word is stored at once (what lies past the n bytes taken is written again later);
                // before that only the bytes taken are written, so that none still to be read is lost.
                if (read - write >= 8)
                    std::memcpy(write, &v, 8);
                else
                    for (uint32_t k = 0; k < n; ++k) write[k] = read[k];
                write += n;
                read += n;
                continue;
            }
        } else if ((v & 0xE0) == 0xC0) {
            uint64_t mismatch = (v & kPairMask) ^ kPairPattern;
            uint32_t m = mismatch ? uint32_t(__builtin_ctzll(mismatch) / 16) : 4;
            if (m) {
                // All four pairs decoded and stored in one, as above: no branch on how many are letters.
                uint32_t letters = 0;
                for (uint32_t k = 0; k < 4; ++k) {
                    auto lead = uint32_t(v >> (16 * k)) & 0x1F, trail = uint32_t(v >> (16 * k + 8)) & 0x3F;
                    letters |= uint32_t(unicodeTo1251(uint16_t(lead << 6 | trail))) << (8 * k);
                }
                if (read - write >= 4)
                    std::memcpy(write, &letters, 4);
                else
                    for (uint32_t k = 0; k < m; ++k) write[k] = uint8_t(letters >> (8 * k));
                write += m;
                read += size_t(m) * 2;
                continue;
            }
        }
        utf8Step(read, end, write, entities, written);
    }
    while (end - read >= 3) utf8Step(read, end, write, entities, written);
    while (read < end) {
        if (*read == '&' && entities && tryEntity(read, end, write, written)) continue;
        utf8Tail(read, end, write);
    }
    return uint32_t(write - text);
}

}  // namespace

const CodePageTable kAsciiTo1251 = throughSystemConversion(866);
const CodePageTable kKoi8rTo1251 = koi8rTo1251();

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

namespace {

// The high bit of each byte of a word that leads a two-byte UTF-8 form (110xxxxx), or that trails
// one (10xxxxxx): the word shifted left by one and two puts bits 6 and 5 of each byte under its bit 7.
inline uint64_t leadBytes(uint64_t v) { return v & (v << 1) & ~(v << 2) & kHighBits; }
inline uint64_t trailBytes(uint64_t v) { return v & ~(v << 1) & kHighBits; }

// The high bits of the eight bytes of a word as the eight low bits of the result, byte 0 lowest.
inline uint32_t highBitsOf(uint64_t m) { return uint32_t(((m >> 7) * 0x0102040810204080ull) >> 56); }

// The count of runs of four two-byte sequences, taken a word at a time. Between words the count is
// in one of seven states: 0, no run goes on into the next word (none began, or the last one has just
// reached four and starts again from nothing, which is the same); 1 to 3, a run of that many goes on
// if a sequence starts at byte 0 of the next word; 4 to 6, a run of one to three goes on at byte 1.
// An entry of the table, for a state and the eight bits of the word's sequence starts, holds the
// next state in its low three bits and the runs of four completed in the word above them.
constexpr uint32_t kRunStates = 7;

// The run a state other than 0 carries into the next word, and the byte of that word where the run
// goes on.
constexpr uint32_t carriedRun(uint32_t state) { return (state - 1) % 3 + 1; }
constexpr uint32_t carriedAt(uint32_t state) { return state <= 3 ? 0 : 1; }

struct RunSteps {
    uint8_t entry[kRunStates * 256];
};

constexpr RunSteps makeRunSteps() {
    RunSteps t{};
    for (uint32_t state = 0; state < kRunStates; ++state) {
        for (uint32_t starts = 0; starts < 256; ++starts) {
            uint32_t run = state == 0 ? 0 : carriedRun(state);
            int32_t next = state == 0 ? -2 : int32_t(carriedAt(state));  // where the run goes on
            uint32_t completed = 0;
            for (int32_t j = 0; j < 8; ++j) {
                if (!(starts >> j & 1)) continue;
                if (j != next) run = 0;
                if (++run == 4) {
                    run = 0;
                    ++completed;
                }
                next = j + 2;
            }
            uint32_t after = run == 0 || next < 8 ? 0 : next == 8 ? run : run + 3;
            t.entry[state * 256 + starts] = uint8_t(after | completed << 3);
        }
    }
    return t;
}

constexpr RunSteps kRunSteps = makeRunSteps();

// Byte counts in four tables taken in turn, so that a run of one byte value (spaces, a letter) does
// not make every increment wait for the one before.
void countBytes(const uint8_t* text, uint32_t length, uint32_t (&counts)[256]) {
    uint32_t part[4][256] = {};
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t v = loadWord(text + i);
        ++part[0][v & 0xFF];
        ++part[1][(v >> 8) & 0xFF];
        ++part[2][(v >> 16) & 0xFF];
        ++part[3][(v >> 24) & 0xFF];
        ++part[0][(v >> 32) & 0xFF];
        ++part[1][(v >> 40) & 0xFF];
        ++part[2][(v >> 48) & 0xFF];
        ++part[3][v >> 56];
    }
    for (; i < length; ++i) ++part[0][text[i]];
    for (int c = 0; c < 256; ++c) counts[c] = part[0][c] + part[1][c] + part[2][c] + part[3][c];
}

}  // namespace

bool isWellFormedUtf8(const uint8_t* text, uint32_t length, uint32_t& forms) {
    forms = 0;
    uint32_t i = 0;
    while (i < length) {
        if (length - i >= 8) {
            if (!(loadWord(text + i) & kHighBits)) {
                i += 8;
                continue;
            }
        }
        uint8_t b0 = text[i];
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        // The continuation bytes of the form, and the range of the first (narrower after E0, ED, F0
        // and F4, which rules out overlong forms, surrogates and what lies beyond U+10FFFF).
        uint32_t trail;
        uint8_t low = 0x80, high = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            trail = 1;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            trail = 2;
            if (b0 == 0xE0) low = 0xA0;
            if (b0 == 0xED) high = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            trail = 3;
            if (b0 == 0xF0) low = 0x90;
            if (b0 == 0xF4) high = 0x8F;
        } else {
            return false;  // a stray continuation byte, C0, C1 or F5-FF
        }
        uint32_t present = length - i - 1 < trail ? length - i - 1 : trail;
        for (uint32_t k = 1; k <= present; ++k) {
            uint8_t b = text[i + k];
            if (k == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) return false;
        }
        if (present < trail) return true;  // cut off by the end of the text
        ++forms;
        i += trail + 1;
    }
    return true;
}

Encoding guessEncoding(const uint8_t* text, uint32_t length) {
    // Two-byte UTF-8 sequences: P in all, Q runs of four in a row. A byte that leads a sequence can
    // never be the second byte of another, so the sequences are exactly the lead bytes followed by a
    // trail byte, found eight bytes at a time; a run goes on while the next sequence starts right
    // after the last one (anything between them is a one-byte step, which ends the run).
    uint64_t pairs = 0, fullRuns = 0;
    uint32_t state = 0;
    uint32_t i = 0;
    for (; length >= 9 && i <= length - 9; i += 8) {
        uint64_t v = loadWord(text + i);
        uint64_t trails = trailBytes(v) >> 8 | uint64_t((text[i + 8] & 0xC0) == 0x80) << 63;
        uint64_t startBytes = leadBytes(v) & trails;
        if (!startBytes) {  // most words of a single-byte text: a run cannot go on past this one
            state = 0;
            continue;
        }
        uint32_t starts = highBitsOf(startBytes);
        pairs += uint32_t(__builtin_popcount(starts));
        uint32_t entry = kRunSteps.entry[state * 256 + starts];
        fullRuns += entry >> 3;
        state = entry & 7;
    }
    // The last bytes one at a time, the run carried on from the state.
    uint32_t run = state == 0 ? 0 : carriedRun(state);
    uint64_t last = state == 0 ? UINT64_MAX : uint64_t(i) + carriedAt(state);
    for (; i + 1 < length; ++i) {
        if ((text[i] & 0xE0) != 0xC0 || (text[i + 1] & 0xC0) != 0x80) continue;
        if (i != last) run = 0;
        ++pairs;
        if (++run == 4) {
            run = 0;
            ++fullRuns;
        }
        last = uint64_t(i) + 2;
    }
    // An empty text has no pairs and is no UTF-8. With one or two pairs there cannot be a run of four
    // yet: a short word of two-byte letters counts as UTF-8 once the share of pairs is there.
    uint64_t others = length - pairs;
    if (pairs && pairs * 100 / others >= 5) {
        uint64_t thirds = pairs / 3;
        if (thirds == 0 || fullRuns * 100 / thirds >= 20) return UTF8;
    }
    uint32_t forms = 0;
    if (isWellFormedUtf8(text, length, forms) && forms >= kFewUtf8Forms) return UTF8;

    uint32_t counts[256];
    countBytes(text, length, counts);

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
