#include "settings/settings_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Extra room for a text whose file could not be opened.
constexpr uint32_t kEmptyTextExtra = 3000;
constexpr uint32_t kShortWords = 8;
constexpr uint32_t kNumberBuffer = 12; // what getNumber reads a value into

struct Piece {
    const char* bytes;
    uint32_t length;
};

bool lengthOf(const char* text, uint32_t* length) {
    size_t n = strlen(text);
    if (n > UINT32_MAX / 2) return false;
    *length = uint32_t(n);
    return true;
}

bool isLineStart(const uint8_t* b, uint32_t i) {
    return i == 0 || (i >= 2 && b[i - 2] == '\r' && b[i - 1] == '\n');
}

// The first CR LF at or after `from` whose CR lies before `limit`; `limit` when there is none.
uint32_t findLineEnd(const uint8_t* b, uint32_t from, uint32_t limit) {
    // Most lines are short key lines: their first bytes are looked at eight at a time in a register,
    // which costs less than the call of memchr that the rest of a long line goes to.
    for (uint32_t k = 0; k < kShortWords && limit - from >= 8; ++k) {
        uint64_t v;
        memcpy(&v, b + from, 8);
        uint64_t x = v ^ 0x0D0D0D0D0D0D0D0Dull;
        uint64_t found = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
        if (found) {
            uint32_t i = from + uint32_t(__builtin_ctzll(found) / 8);
            if (i + 1 < limit && b[i + 1] == '\n') return i;
            from = i + 1; // a CR alone: go on after it
            continue;
        }
        from += 8;
    }
    while (from < limit) {
        const void* p = memchr(b + from, '\r', limit - from);
        if (!p) return limit;
        uint32_t i = uint32_t(static_cast<const uint8_t*>(p) - b);
        if (i + 1 < limit && b[i + 1] == '\n') return i;
        from = i + 1;
    }
    return limit;
}

// The first "[" at or after `from` that opens a line; `length` when there is none. Inlined into each
// scan over the headers: a call for every header would make the scanning lookups a tenth slower.
[[gnu::always_inline]] inline uint32_t findSectionStart(const uint8_t* b, uint32_t from, uint32_t length) {
    while (from < length) {
        const void* p = memchr(b + from, '[', length - from);
        if (!p) break;
        uint32_t i = uint32_t(static_cast<const uint8_t*>(p) - b);
        if (isLineStart(b, i)) return i;
        from = i + 1;
    }
    return length;
}

// Where a section's body ends: before the CR LF that precedes the next "[" at a line start.
uint32_t findBodyEnd(const uint8_t* b, uint32_t length, uint32_t start) {
    uint32_t i = findSectionStart(b, start, length);
    if (i == length) return length;
    return i == start ? start : i - 2;
}

constexpr uint32_t kNoHeader = UINT32_MAX;
constexpr uint32_t kNoEntry = UINT32_MAX;

} // namespace

// Every "[" that opens a line, in text order, and for those that are section headers the length of
// the name and its first bytes. A header line is "[" name "]" up to its CR LF or the end of the text:
// what the scan in findSection accepts for a name without CR LF (a name with one is left to the scan).
// The index is made only as far as the lookups need it: the keys of a pass live in the first
// sections, and the one walk over the document records carries it to the end. A name deep in the
// text is found by comparing the stored name words; after a few such lookups in one pass the names
// are hashed, so that no pattern of lookups costs more than the size of the file allows.
struct SectionIndex {
    bool unavailable = false; // memory ran out: the pass scans as before
    uint32_t scanned = 0;     // every line start before this offset is indexed
    uint32_t count = 0, capacity = 0;
    uint32_t* start = nullptr;
    uint32_t* nameLength = nullptr; // kNoHeader for a "[" line that is no header
    uint64_t* nameWord = nullptr;   // the name's first bytes, up to eight, the rest zero
    uint32_t* slots = nullptr;      // once hashed: entry + 1 of the first header of a name; 0 free
    uint32_t slotMask = 0;
    uint32_t deepLookups = 0;
    uint32_t memo = kNoEntry;       // the entry the last lookup found
    uint32_t walkOffset = UINT32_MAX, walkEntry = 0; // where the last nextSection stopped
};

namespace {

constexpr uint32_t kFirstEntries = 64;
constexpr uint32_t kFirstSlots = 64;
constexpr uint32_t kShallowEntries = 32;    // a lookup that compares more names than this is deep
constexpr uint32_t kDeepLookupsUnhashed = 4; // deep lookups in a pass before the names are hashed

// Built in a register: a word assembled in memory from byte stores and read back whole stalls.
uint64_t nameWordOf(const uint8_t* name, uint32_t length) {
    uint64_t w = 0;
    for (uint32_t k = 0; k < length && k < 8; ++k)
        w |= uint64_t(name[k]) << (8 * k);
    return w;
}

uint32_t hashName(uint64_t word, uint32_t length) {
    uint64_t h = (word ^ length) * 0x9E3779B97F4A7C15ull;
    return uint32_t(h >> 32);
}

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

// The last text saved, or read and released unchanged: bytes the file held. Its bytes, its stamp and
// its index, which is lent to a text that reads the same bytes back and returned when that text is
// released unchanged.
struct SavedText {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    uint64_t stamp = 0;
    SectionIndex* index = nullptr;
};

SavedText saved;
uint64_t lastStamp = 0;

uint64_t newStamp() {
    return ++lastStamp;
}

// A text just read takes the saved index over when its bytes are the saved ones.
void takeSavedIndex(SettingsText& t) {
    if (!t.index || !saved.index || saved.length != t.length ||
        (t.length && memcmp(saved.bytes, t.bytes, t.length) != 0))
        return;
    freeIndex(t.index);
    t.index = saved.index;
    t.stamp = saved.stamp;
    saved.index = nullptr;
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

bool sameName(const SectionIndex& x, const SettingsText& t, uint32_t e, const uint8_t* name, uint32_t length,
              uint64_t word) {
    return x.nameLength[e] == length && x.nameWord[e] == word &&
           (length <= 8 || memcmp(t.bytes + x.start[e] + 1, name, length) == 0);
}

// The slot of a name: the one holding its first header, or the free one where it would go.
uint32_t slotOf(const SectionIndex& x, const SettingsText& t, const uint8_t* name, uint32_t length, uint64_t word) {
    uint32_t i = hashName(word, length) & x.slotMask;
    for (;;) {
        uint32_t e = x.slots[i];
        if (e == 0 || sameName(x, t, e - 1, name, length, word)) return i;
        i = (i + 1) & x.slotMask;
    }
}

void hashEntry(SectionIndex& x, const SettingsText& t, uint32_t e) {
    uint32_t i = slotOf(x, t, t.bytes + x.start[e] + 1, x.nameLength[e], x.nameWord[e]);
    if (x.slots[i] == 0) x.slots[i] = e + 1; // an earlier header with the name keeps it
}

// Indexes the next line that opens with "[" from x.scanned on. False at the end of the text, and
// when memory ran out (unavailable is then set; what is indexed stays valid).
bool extendIndex(SectionIndex& x, const SettingsText& t) {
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
        memcpy(&word, b + i + 1, 8); // one load; the bytes after a short name are masked off
        if (nameLength < 8) word &= (uint64_t(1) << (8 * nameLength)) - 1;
    } else if (header) {
        word = nameWordOf(b + i + 1, nameLength);
    }
    if (!addEntry(x, i, nameLength, word)) {
        x.unavailable = true;
        return false;
    }
    x.scanned = end; // no line starts inside this line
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

// Indexes the rest of the text and hashes every name, the table at most half full.
bool hashIndex(SectionIndex& x, const SettingsText& t) {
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

// The index to look up in; null when the text has none or memory ran out.
SectionIndex* usableIndex(const SettingsText& t) {
    SectionIndex* x = t.index;
    return x && !x->unavailable ? x : nullptr;
}

// The entry of the first header named `name`, or kNoEntry when there is none. May set unavailable.
uint32_t lookupEntry(SectionIndex& x, const SettingsText& t, const uint8_t* name, uint32_t length) {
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
        if ((found == kNoEntry ? x.count : found) > kShallowEntries && ++x.deepLookups > kDeepLookupsUnhashed &&
            !hashIndex(x, t))
            x.unavailable = true;
    }
    if (found != kNoEntry) x.memo = found;
    return found;
}

// After a change of `removed` bytes at `at` into `inserted` bytes that made and unmade no line start
// (no CR or LF in them, no "[" opening the line): what lies after the change moves with the text.
void shiftIndex(const SettingsText& t, uint32_t at, uint32_t removed, uint32_t inserted) {
    SectionIndex* x = usableIndex(t);
    if (!x) return;
    int64_t delta = int64_t(inserted) - int64_t(removed);
    uint32_t from = at + removed;
    if (x->scanned > at) x->scanned = x->scanned >= from ? uint32_t(int64_t(x->scanned) + delta) : at;
    if (delta == 0) return;
    uint32_t lo = 0, hi = x->count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (x->start[mid] < from) lo = mid + 1;
        else hi = mid;
    }
    for (uint32_t e = lo; e < x->count; ++e)
        x->start[e] = uint32_t(int64_t(x->start[e]) + delta);
    x->walkOffset = UINT32_MAX;
}

// After any other change the index is made again as the lookups need it.
void dropIndex(const SettingsText& t) {
    if (SectionIndex* x = usableIndex(t)) clearIndex(*x);
}

// A section appended at the end of the text. The text ended in CR LF or got it first, so no earlier
// line changed: an index that is not hashed finds it when a lookup gets there, a hashed one takes it
// now. A hashed index may lag behind key lines added at the end of the text (they hold no header),
// and is extended from where it stopped.
void indexAppendedHeader(const SettingsText& t) {
    SectionIndex* x = usableIndex(t);
    if (!x || !x->slots) return;
    while (extendIndex(*x, t)) {
    }
}

bool hasCrLf(const char* text, uint32_t length) {
    for (uint32_t i = 0; i + 1 < length; ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') return true;
    return false;
}

bool hasLineByte(const char* text, uint32_t length) {
    return memchr(text, '\r', length) || memchr(text, '\n', length);
}

bool hasLineByte(const uint8_t* text, uint32_t length) {
    return hasLineByte(reinterpret_cast<const char*>(text), length);
}

struct Section {
    uint32_t bodyStart, bodyEnd;
    bool headerEndsText; // "[name]" is the last thing in the text, without CR LF
};

// The section of header entry e: its body runs to the CR LF before the next "[" that opens a line.
void sectionOfEntry(const SettingsText& t, SectionIndex& x, uint32_t e, Section* s) {
    uint32_t j = x.start[e] + x.nameLength[e] + 2;
    s->headerEndsText = j == t.length;
    if (s->headerEndsText) {
        s->bodyStart = s->bodyEnd = j;
        return;
    }
    uint32_t bodyStart = j + 2;
    s->bodyStart = bodyStart;
    if (e + 1 >= x.count) extendIndex(x, t);
    if (e + 1 >= x.count) {
        s->bodyEnd = x.unavailable ? findBodyEnd(t.bytes, t.length, bodyStart) : t.length;
        return;
    }
    uint32_t next = x.start[e + 1];
    s->bodyEnd = next == bodyStart ? bodyStart : next - 2;
}

bool findSection(const SettingsText& t, const char* name, uint32_t nameLength, Section* s) {
    // A name holding CR LF could only be found by the scan (no header line of the index holds one).
    if (SectionIndex* x = usableIndex(t); x && !hasCrLf(name, nameLength)) {
        uint32_t e = lookupEntry(*x, t, reinterpret_cast<const uint8_t*>(name), nameLength);
        if (e != kNoEntry) sectionOfEntry(t, *x, e, s);
        if (!x->unavailable) return e != kNoEntry;
    }
    const uint8_t* b = t.bytes;
    for (uint32_t i = findSectionStart(b, 0, t.length); i < t.length;
         i = findSectionStart(b, i + 1, t.length)) {
        uint32_t from = i + 1;
        if (t.length - from < nameLength + 1) return false; // no later header fits either
        if (memcmp(b + from, name, nameLength) != 0 || b[from + nameLength] != ']') continue;
        uint32_t j = from + nameLength + 1;
        if (j == t.length) {
            *s = {j, j, true};
            return true;
        }
        if (t.length - j >= 2 && b[j] == '\r' && b[j + 1] == '\n') {
            *s = {j + 2, findBodyEnd(b, t.length, j + 2), false};
            return true;
        }
    }
    return false;
}

struct KeyLine {
    bool found;
    uint32_t valueStart, valueEnd;
    bool hasNonEmpty;
    uint32_t lastNonEmptyEnd; // end of the last non-empty line of the body (before its CR LF)
};

KeyLine findKey(const SettingsText& t, const Section& s, const char* key, uint32_t keyLength) {
    KeyLine k = {false, 0, 0, false, 0};
    const uint8_t* b = t.bytes;
    uint32_t pos = s.bodyStart;
    while (pos < s.bodyEnd) {
        uint32_t end = findLineEnd(b, pos, s.bodyEnd);
        if (end > pos) {
            k.hasNonEmpty = true;
            k.lastNonEmptyEnd = end;
            if (end - pos > keyLength && b[pos] == uint8_t(key[0]) && b[pos + keyLength] == '=' &&
                memcmp(b + pos, key, keyLength) == 0) {
                k.found = true;
                k.valueStart = pos + keyLength + 1;
                k.valueEnd = end;
                return k;
            }
        }
        pos = end + 2;
    }
    return k;
}

bool ensureCapacity(SettingsText& t, uint64_t needed) {
    if (needed <= t.capacity) return true;
    if (needed > UINT32_MAX) return false;
    uint64_t grown = uint64_t(t.capacity) + t.capacity / 2 + 1024;
    if (grown < needed) grown = needed;
    if (grown > UINT32_MAX) grown = UINT32_MAX;
    void* p = realloc(t.bytes, size_t(grown));
    if (!p) return false;
    t.bytes = static_cast<uint8_t*>(p);
    t.capacity = uint32_t(grown);
    return true;
}

// Replaces `removed` bytes at `at` with the pieces, moving the tail.
bool splice(SettingsText& t, uint32_t at, uint32_t removed, const Piece* pieces, int count) {
    uint64_t inserted = 0;
    for (int i = 0; i < count; ++i)
        inserted += pieces[i].length;
    uint64_t newLength = uint64_t(t.length) - removed + inserted;
    if (!ensureCapacity(t, newLength)) return false;
    uint32_t tail = t.length - at - removed;
    if (tail && inserted != removed) memmove(t.bytes + at + inserted, t.bytes + at + removed, tail);
    uint32_t pos = at;
    for (int i = 0; i < count; ++i) {
        if (pieces[i].length) memcpy(t.bytes + pos, pieces[i].bytes, pieces[i].length);
        pos += pieces[i].length;
    }
    t.length = uint32_t(newLength);
    t.stamp = newStamp();
    t.asRead = false;
    return true;
}

bool endsWith(const SettingsText& t, const char* tail, uint32_t n) {
    return t.length >= n && memcmp(t.bytes + t.length - n, tail, n) == 0;
}

uint32_t store(const uint8_t* bytes, uint32_t length, char* out, uint32_t outCapacity) {
    if (outCapacity == 0) return 0;
    if (length > outCapacity - 1) length = outCapacity - 1;
    if (length) memcpy(out, bytes, length);
    out[length] = 0;
    return length;
}

// What getValue and getSectionValue store: the value of `key` in `s`, or `defaultText` when the key
// is not there or there is no section to look in (s null).
uint32_t storeValue(const SettingsText& t, const Section* s, const char* key, uint32_t keyLength,
                    const char* defaultText, char* out, uint32_t outCapacity) {
    if (s) {
        KeyLine k = findKey(t, *s, key, keyLength);
        if (k.found) return store(t.bytes + k.valueStart, k.valueEnd - k.valueStart, out, outCapacity);
    }
    uint32_t defaultLength = 0;
    if (!defaultText) defaultText = "";
    if (!lengthOf(defaultText, &defaultLength)) defaultLength = 0;
    return store(reinterpret_cast<const uint8_t*>(defaultText), defaultLength, out, outCapacity);
}

void startEmpty(SettingsText& t, uint32_t room) {
    uint64_t capacity = uint64_t(room) + kEmptyTextExtra;
    if (capacity > UINT32_MAX) capacity = UINT32_MAX;
    t.bytes = static_cast<uint8_t*>(malloc(size_t(capacity)));
    t.capacity = t.bytes ? uint32_t(capacity) : 0; // a later change grows it, or fails
    t.length = 0;
}

} // namespace

bool loadSettingsText(SettingsText& text, const SettingsFileIo& io, uint32_t room) {
    text = SettingsText{};
    text.io = &io;
    text.stamp = newStamp();
    if (!io.scanWithoutIndex) {
        void* x = calloc(1, sizeof(SectionIndex));
        if (x) text.index = new (x) SectionIndex();
    }
    uint64_t size = 0;
    FileOpenResult opened = io.openForReading ? io.openForReading(io.context, &size) : kFileMissing;
    if (opened != kFileOpened) {
        startEmpty(text, room);
        text.unreadable = opened != kFileMissing;
        return false;
    }
    bool read = false;
    if (size + room <= UINT32_MAX) {
        text.bytes = static_cast<uint8_t*>(malloc(size + room ? size_t(size + room) : 1));
        if (text.bytes) {
            text.capacity = uint32_t(size + room);
            read = size == 0 || io.readAll(io.context, text.bytes, uint32_t(size));
        }
    }
    if (io.closeReading) io.closeReading(io.context);
    if (!read) {
        free(text.bytes);
        startEmpty(text, room);
        text.unreadable = true;
        return false;
    }
    text.length = uint32_t(size);
    text.asRead = true;
    takeSavedIndex(text);
    return true;
}

bool saveSettingsText(SettingsText& text) {
    const SettingsFileIo* io = text.io;
    bool replaced = false;
    if (io && !text.unreadable && io->createTemporary && io->writeTemporary && io->replaceWithTemporary &&
        io->createTemporary(io->context)) {
        uint32_t n = io->failWriteHalfway ? text.length / 2 : text.length;
        bool written = (n == 0 || io->writeTemporary(io->context, text.bytes, n)) && !io->failWriteHalfway;
        if (written) replaced = io->replaceWithTemporary(io->context);
        if (!replaced && io->discardTemporary) io->discardTemporary(io->context);
    }
    if (replaced) text.asRead = true; // the file now holds these bytes
    releaseSettingsText(text);
    return replaced;
}

void releaseSettingsText(SettingsText& text) {
    if (text.index && text.asRead) {
        // Bytes the file holds: kept with their index for the pass that reads them back. A text with
        // the saved stamp holds the saved bytes and the index it was lent.
        if (saved.stamp != text.stamp) {
            forgetSavedSettingsText();
            saved = {text.bytes, text.length, text.stamp, nullptr};
            text.bytes = nullptr;
        }
        saved.index = text.index;
    } else {
        freeIndex(text.index);
    }
    free(text.bytes);
    text = SettingsText{};
}

void forgetSavedSettingsText() {
    free(saved.bytes);
    freeIndex(saved.index);
    saved = SavedText{};
}

uint32_t getValue(const SettingsText& text, const char* section, const char* key, const char* defaultText,
                  char* out, uint32_t outCapacity) {
    uint32_t sectionLength = 0, keyLength = 0;
    Section s;
    bool found = section && key && lengthOf(section, &sectionLength) && lengthOf(key, &keyLength) &&
                 sectionLength != 0 && keyLength != 0 && findSection(text, section, sectionLength, &s);
    return storeValue(text, found ? &s : nullptr, key, keyLength, defaultText, out, outCapacity);
}

uint32_t getNumber(const SettingsText& text, const char* section, const char* key) {
    char value[kNumberBuffer];
    getValue(text, section, key, "", value, sizeof value);
    return textToNumber(value);
}

bool setValue(SettingsText& text, const char* section, const char* key, const char* value) {
    uint32_t sectionLength = 0, keyLength = 0, valueLength = 0;
    if (!section || !key || !value || !lengthOf(section, &sectionLength) || !lengthOf(key, &keyLength) ||
        !lengthOf(value, &valueLength) || sectionLength == 0 || keyLength == 0)
        return false;
    // A value ends at its first CR LF, as reading it back would end it: the rest must not become lines
    // of their own (a face name or a path from the sibling program's binary file may hold any bytes).
    valueLength = findLineEnd(reinterpret_cast<const uint8_t*>(value), 0, valueLength);
    const Piece crlf = {"\r\n", 2};
    const Piece keyEq[2] = {{key, keyLength}, {"=", 1}};
    const Piece valuePiece = {value, valueLength};
    // A key line that could open or split lines other than its own; the index is then built again.
    bool oddLine = key[0] == '[' || hasLineByte(key, keyLength) || hasLineByte(value, valueLength);
    uint32_t lengthBefore = text.length;

    Section s;
    if (!findSection(text, section, sectionLength, &s)) {
        // The new section follows one empty line: an empty text, or one that ends in an empty line,
        // needs no separator; one that ends in CR LF needs one more, any other two.
        Piece separator = {"", 0};
        if (text.length != 0 && !endsWith(text, "\r\n\r\n", 4))
            separator = endsWith(text, "\r\n", 2) ? crlf : Piece{"\r\n\r\n", 4};
        const Piece pieces[] = {separator, {"[", 1},  {section, sectionLength}, {"]\r\n", 3}, keyEq[0],
                                keyEq[1],  valuePiece};
        if (!splice(text, text.length, 0, pieces, 7)) return false;
        if (oddLine || hasLineByte(section, sectionLength))
            dropIndex(text);
        else
            indexAppendedHeader(text);
        return true;
    }
    KeyLine k = findKey(text, s, key, keyLength);
    if (k.found) {
        uint32_t removed = k.valueEnd - k.valueStart;
        bool lines = hasLineByte(value, valueLength) || hasLineByte(text.bytes + k.valueStart, removed);
        if (!splice(text, k.valueStart, removed, &valuePiece, 1)) return false;
        if (lines)
            dropIndex(text);
        else
            shiftIndex(text, k.valueStart, removed, valueLength);
        return true;
    }
    uint32_t at;
    bool done;
    if (k.hasNonEmpty) {
        const Piece pieces[] = {crlf, keyEq[0], keyEq[1], valuePiece};
        at = k.lastNonEmptyEnd;
        done = splice(text, at, 0, pieces, 4);
    } else {
        // No line yet: the key line becomes the body's first line.
        const Piece none = {"", 0};
        const Piece pieces[] = {s.headerEndsText ? crlf : none, keyEq[0], keyEq[1], valuePiece,
                                s.bodyStart < text.length ? crlf : none};
        at = s.bodyStart;
        done = splice(text, at, 0, pieces, 5);
    }
    if (!done) return false;
    if (oddLine)
        dropIndex(text);
    else
        shiftIndex(text, at, 0, text.length - lengthBefore);
    return true;
}

bool setNumber(SettingsText& text, const char* section, const char* key, uint32_t number) {
    char digits[kNumberTextSize];
    return setValue(text, section, key, numberToText(number, digits));
}

char* numberToText(uint32_t number, char* out) {
    char reversed[kNumberTextSize];
    int n = 0;
    do {
        reversed[n++] = char('0' + number % 10);
        number /= 10;
    } while (number);
    for (int i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    out[n] = 0;
    return out;
}

uint32_t textToNumber(const char* text) {
    uint32_t value = 0;
    for (const char* p = text; *p; ++p)
        if (*p >= '0' && *p <= '9') value = value * 10u + uint32_t(*p - '0');
    return value;
}

char* makeKeyName(char* out, uint32_t outCapacity, const char* prefix, uint32_t number) {
    if (outCapacity == 0) return out;
    char digits[kNumberTextSize];
    numberToText(number, digits);
    uint32_t n = 0;
    for (const char* p = prefix; *p && n + 1 < outCapacity; ++p)
        out[n++] = *p;
    for (const char* p = digits; *p && n + 1 < outCapacity; ++p)
        out[n++] = *p;
    out[n] = 0;
    return out;
}

uint32_t countSectionStarts(const SettingsText& text) {
    if (SectionIndex* x = usableIndex(text)) {
        while (extendIndex(*x, text)) {
        }
        if (!x->unavailable) return x->count;
    }
    uint32_t count = 0;
    const uint8_t* b = text.bytes;
    for (uint32_t i = findSectionStart(b, 0, text.length); i < text.length;
         i = findSectionStart(b, i + 1, text.length))
        ++count;
    return count;
}

bool nextSection(const SettingsText& text, uint32_t* cursor, SectionView* section) {
    if (SectionIndex* x = usableIndex(text)) {
        uint32_t e = x->walkOffset == *cursor ? x->walkEntry : 0;
        if (x->walkOffset != *cursor)
            while (e < x->count && x->start[e] < *cursor) ++e;
        for (;; ++e) {
            if (e >= x->count && !extendIndex(*x, text)) break;
            if (x->nameLength[e] == kNoHeader || x->start[e] < *cursor) continue;
            Section s;
            sectionOfEntry(text, *x, e, &s);
            if (x->unavailable) break;
            section->name = text.bytes + x->start[e] + 1;
            section->nameLength = x->nameLength[e];
            section->bodyStart = s.bodyStart;
            section->bodyEnd = s.bodyEnd;
            *cursor = x->start[e] + 1;
            x->walkOffset = *cursor;
            x->walkEntry = e + 1;
            return true;
        }
        if (!x->unavailable) {
            *cursor = text.length;
            return false;
        }
    }
    // The scan: the header lines from the cursor on.
    const uint8_t* b = text.bytes;
    for (uint32_t i = findSectionStart(b, *cursor, text.length); i < text.length;
         i = findSectionStart(b, i + 1, text.length)) {
        uint32_t end = findLineEnd(b, i, text.length);
        if (end - i < 2 || b[end - 1] != ']') continue;
        uint32_t bodyStart = end == text.length ? end : end + 2;
        uint32_t bodyEnd = end == text.length ? end : findBodyEnd(b, text.length, bodyStart);
        *section = {b + i + 1, end - i - 2, bodyStart, bodyEnd};
        *cursor = i + 1;
        return true;
    }
    *cursor = text.length;
    return false;
}

bool isFirstSection(const SettingsText& text, const SectionView& section) {
    Section s;
    return findSection(text, reinterpret_cast<const char*>(section.name), section.nameLength, &s) &&
           s.bodyStart == section.bodyStart;
}

uint32_t getSectionValue(const SettingsText& text, const SectionView& section, const char* key,
                         const char* defaultText, char* out, uint32_t outCapacity) {
    uint32_t keyLength = 0;
    Section s = {section.bodyStart, section.bodyEnd, false};
    bool valid = key && lengthOf(key, &keyLength) && keyLength != 0;
    return storeValue(text, valid ? &s : nullptr, key, keyLength, defaultText, out, outCapacity);
}

uint32_t getSectionNumber(const SettingsText& text, const SectionView& section, const char* key) {
    uint32_t keyLength = 0;
    if (!key || !lengthOf(key, &keyLength) || keyLength == 0) return 0;
    Section s = {section.bodyStart, section.bodyEnd, false};
    KeyLine k = findKey(text, s, key, keyLength);
    if (!k.found) return 0;
    // As getNumber reads it: the value cut to its buffer of kNumberBuffer bytes, up to a zero byte.
    uint32_t end = k.valueEnd - k.valueStart < kNumberBuffer - 1 ? k.valueEnd : k.valueStart + kNumberBuffer - 1;
    uint32_t value = 0;
    for (uint32_t i = k.valueStart; i < end && text.bytes[i]; ++i)
        if (text.bytes[i] >= '0' && text.bytes[i] <= '9') value = value * 10u + uint32_t(text.bytes[i] - '0');
    return value;
}
