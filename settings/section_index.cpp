#include "settings/section_index.h"

#include <cstdlib>
#include <cstring>

#include "settings/byte_words.h"
#include "settings/text_lines.h"

namespace {

constexpr uint32_t kFirstEntries = 64;
constexpr uint32_t kFirstSlots = 64;
constexpr uint32_t kShallowEntries = 32;      // a lookup that compares more names than this is deep
constexpr uint32_t kDeepLookupsUnhashed = 4;  // deep lookups in a pass before the names are hashed

// Built in a register: a word assembled in memory from byte stores and read back whole stalls.
uint64_t nameWordOf(const uint8_t* name, uint32_t length) {
    uint64_t w = 0;
    for (uint32_t k = 0; k < length && k < 8; ++k) w |= uint64_t(name[k]) << (8 * k);
    return w;
}

uint32_t hashName(uint64_t word, uint32_t length) {
    uint64_t h = (word ^ length) * 0x9E3779B97F4A7C15ull;
    return uint32_t(h >> 32);
}

bool addEntry(SectionIndex& x, uint32_t start, uint32_t nameLength, uint64_t word) {
    if (x.count == x.capacity) {
        uint64_t grown = x.capacity ? uint64_t(x.capacity) * 2 : kFirstEntries;
        if (grown > UINT32_MAX / sizeof(uint64_t)) return false;
        void* a = realloc(x.start, size_t(grown) * sizeof(uint32_t));
        if (!a) return false;
        x.start = static_cast<uint32_t*>(a);
        void* b = realloc(x.nameLength, size_t(grown) * sizeof(uint32_t));
        if (!b) return false;
        x.nameLength = static_cast<uint32_t*>(b);
        void* c = realloc(x.nameWord, size_t(grown) * sizeof(uint64_t));
        if (!c) return false;
        x.nameWord = static_cast<uint64_t*>(c);
        x.capacity = uint32_t(grown);
    }
    x.start[x.count] = start;
    x.nameLength[x.count] = nameLength;
    x.nameWord[x.count] = word;
    ++x.count;
    return true;
}

bool sameName(const SectionIndex& x, const TextBytes& t, uint32_t e, const uint8_t* name, uint32_t length,
              uint64_t word) {
    return x.nameLength[e] == length && x.nameWord[e] == word &&
           (length <= 8 || memcmp(t.bytes + x.start[e] + 1, name, length) == 0);
}

// The slot of a name: the one holding its first header, or the free one where it would go.
uint32_t slotOf(const SectionIndex& x, const TextBytes& t, const uint8_t* name, uint32_t length,
                uint64_t word) {
    uint32_t i = hashName(word, length) & x.slotMask;
    for (;;) {
        uint32_t e = x.slots[i];
        if (e == 0 || sameName(x, t, e - 1, name, length, word)) return i;
        i = (i + 1) & x.slotMask;
    }
}

void hashEntry(SectionIndex& x, const TextBytes& t, uint32_t e) {
    uint32_t i = slotOf(x, t, t.bytes + x.start[e] + 1, x.nameLength[e], x.nameWord[e]);
    if (x.slots[i] == 0) x.slots[i] = e + 1;  // an earlier header with the name keeps it
}

// Indexes the rest of the text and hashes every name, the table at most half full.
bool hashIndex(SectionIndex& x, const TextBytes& t) {
    while (extendIndex(x, t)) {
    }
    if (x.unavailable) return false;
    uint32_t wanted = kFirstSlots;
    while (wanted / 2 <= x.count) {
        if (wanted > UINT32_MAX / 8) return false;
        wanted *= 2;
    }
    void* p = calloc(wanted, sizeof(uint32_t));
    if (!p) return false;
    free(x.slots);
    x.slots = static_cast<uint32_t*>(p);
    x.slotMask = wanted - 1;
    for (uint32_t e = 0; e < x.count; ++e)
        if (x.nameLength[e] != kNoHeader) hashEntry(x, t, e);
    return true;
}

}  // namespace

void clearIndex(SectionIndex& x) {
    free(x.start);
    free(x.nameLength);
    free(x.nameWord);
    free(x.slots);
    bool unavailable = x.unavailable;
    x = SectionIndex{};
    x.unavailable = unavailable;
}

void freeIndex(SectionIndex* x) {
    if (!x) return;
    clearIndex(*x);
    free(x);
}

bool extendIndex(SectionIndex& x, const TextBytes& t) {
    const uint8_t* b = t.bytes;
    uint32_t i = findSectionStart(b, x.scanned, t.length);
    if (i == t.length) {
        x.scanned = t.length;
        return false;
    }
    uint32_t end = findLineEnd(b, i, t.length);
    bool header = end - i >= 2 && b[end - 1] == ']';
    uint32_t nameLength = header ? end - i - 2 : kNoHeader;
    uint64_t word = 0;
    if (header && t.length - (i + 1) >= 8) {
        word = loadWord(b + i + 1);  // one load; the bytes after a short name are masked off
        if (nameLength < 8) word &= (uint64_t(1) << (8 * nameLength)) - 1;
    } else if (header) {
        word = nameWordOf(b + i + 1, nameLength);
    }
    if (!addEntry(x, i, nameLength, word)) {
        x.unavailable = true;
        return false;
    }
    x.scanned = end;  // no line starts inside this line
    if (x.slots && header) {
        // Hashed already (a section appended after the hash was made): keep the table at most half
        // full, or give it up until deep lookups ask for it again.
        if (x.count > (x.slotMask + 1) / 2) {
            free(x.slots);
            x.slots = nullptr;
            x.deepLookups = 0;
        } else {
            hashEntry(x, t, x.count - 1);
        }
    }
    return true;
}

uint32_t lookupEntry(SectionIndex& x, const TextBytes& t, const uint8_t* name, uint32_t length) {
    uint64_t word = nameWordOf(name, length);
    if (x.memo != kNoEntry && sameName(x, t, x.memo, name, length, word)) return x.memo;
    uint32_t found = kNoEntry;
    if (x.slots) {
        uint32_t e = x.slots[slotOf(x, t, name, length, word)];
        found = e ? e - 1 : kNoEntry;
    } else {
        for (uint32_t e = 0; e < x.count && found == kNoEntry; ++e)
            if (x.nameLength[e] != kNoHeader && sameName(x, t, e, name, length, word)) found = e;
        while (found == kNoEntry && extendIndex(x, t)) {
            uint32_t e = x.count - 1;
            if (x.nameLength[e] != kNoHeader && sameName(x, t, e, name, length, word)) found = e;
        }
        if ((found == kNoEntry ? x.count : found) > kShallowEntries &&
            ++x.deepLookups > kDeepLookupsUnhashed && !hashIndex(x, t))
            x.unavailable = true;
    }
    if (found != kNoEntry) x.memo = found;
    return found;
}

void moveIndexEntries(SectionIndex& x, uint32_t at, uint32_t removed, uint32_t inserted) {
    int64_t delta = int64_t(inserted) - int64_t(removed);
    uint32_t from = at + removed;
    if (x.scanned > at) x.scanned = x.scanned >= from ? uint32_t(int64_t(x.scanned) + delta) : at;
    if (delta == 0) return;
    uint32_t lo = 0, hi = x.count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (x.start[mid] < from)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (uint32_t e = lo; e < x.count; ++e) x.start[e] = uint32_t(int64_t(x.start[e]) + delta);
    x.walkOffset = UINT32_MAX;
}
