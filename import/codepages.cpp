#include "import/codepages.h"

#include "settings/byte_words.h"

namespace {

// The vowels A a O o Ie ie I i U u of each single-byte code page, in the order ANSI, ASCII, KOI8R.
constexpr uint8_t kVowels[3][10] = {
    {0xC0, 0xE0, 0xCE, 0xEE, 0xC5, 0xE5, 0xC8, 0xE8, 0xD3, 0xF3},
    {0x80, 0xA0, 0x8E, 0xAE, 0x85, 0xA5, 0x88, 0xA8, 0x93, 0xE3},
    {0xE1, 0xC1, 0xEF, 0xCF, 0xE5, 0xC5, 0xE9, 0xC9, 0xF5, 0xD5},
};

constexpr uint32_t kRankedBytes = 5;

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
