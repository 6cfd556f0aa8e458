#include "settings/settings_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "settings/section_index.h"
#include "settings/setting_numbers.h"
#include "settings/text_lines.h"

namespace {

// Extra room for a text whose file could not be opened.
constexpr uint32_t kEmptyTextExtra = 3000;
constexpr uint32_t kNumberBuffer = 12;  // what getNumber reads a value into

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

// Where a section's body ends: before the CR LF that precedes the next "[" at a line start.
uint32_t findBodyEnd(const uint8_t* b, uint32_t length, uint32_t start) {
    uint32_t i = findSectionStart(b, start, length);
    if (i == length) return length;
    return i == start ? start : i - 2;
}

uint64_t newStamp(SettingsCache* cache) { return cache ? ++cache->lastStamp : 0; }

// A text just read takes the saved index over when its bytes are the saved ones.
void takeSavedIndex(SettingsText& t) {
    if (!t.cache) return;
    SavedSettingsText& saved = t.cache->saved;
    if (!t.index || !saved.index || saved.length != t.length ||
        (t.length && memcmp(saved.bytes, t.bytes, t.length) != 0))
        return;
    freeIndex(t.index);
    t.index = saved.index;
    t.stamp = saved.stamp;
    saved.index = nullptr;
}

TextBytes bytesOf(const SettingsText& t) { return {t.bytes, t.length}; }

// The index to look up in; null when the text has none or memory ran out.
SectionIndex* usableIndex(const SettingsText& t) {
    SectionIndex* x = t.index;
    return x && !x->unavailable ? x : nullptr;
}

// After a change of `removed` bytes at `at` into `inserted` bytes that made and unmade no line start
// (no CR or LF in them, no "[" opening the line): what lies after the change moves with the text.
void shiftIndex(const SettingsText& t, uint32_t at, uint32_t removed, uint32_t inserted) {
    if (SectionIndex* x = usableIndex(t)) moveIndexEntries(*x, at, removed, inserted);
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
    while (extendIndex(*x, bytesOf(t))) {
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
    bool headerEndsText;  // "[name]" is the last thing in the text, without CR LF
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
    if (e + 1 >= x.count) extendIndex(x, bytesOf(t));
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
        uint32_t e = lookupEntry(*x, bytesOf(t), reinterpret_cast<const uint8_t*>(name), nameLength);
        if (e != kNoEntry) sectionOfEntry(t, *x, e, s);
        if (!x->unavailable) return e != kNoEntry;
    }
    const uint8_t* b = t.bytes;
    for (uint32_t i = findSectionStart(b, 0, t.length); i < t.length;
         i = findSectionStart(b, i + 1, t.length)) {
        uint32_t from = i + 1;
        if (t.length - from < nameLength + 1) return false;  // no later header fits either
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
    uint32_t lastNonEmptyEnd;  // end of the last non-empty line of the body (before its CR LF)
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
    for (int i = 0; i < count; ++i) inserted += pieces[i].length;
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
    t.stamp = newStamp(t.cache);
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
    t.capacity = t.bytes ? uint32_t(capacity) : 0;  // a later change grows it, or fails
    t.length = 0;
}

}  // namespace

bool loadSettingsText(SettingsText& text, const SettingsFileIo& io, uint32_t room, SettingsCache* cache) {
    text = SettingsText{};
    text.io = &io;
    text.cache = cache;
    text.stamp = newStamp(cache);
    if (cache) {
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
        bool written = text.length == 0 || io->writeTemporary(io->context, text.bytes, text.length);
        if (written) replaced = io->replaceWithTemporary(io->context);
        if (!replaced && io->discardTemporary) io->discardTemporary(io->context);
    }
    if (replaced) text.asRead = true;  // the file now holds these bytes
    releaseSettingsText(text);
    return replaced;
}

void releaseSettingsText(SettingsText& text) {
    if (text.index && text.asRead && text.cache) {
        // Bytes the file holds: kept with their index for the pass that reads them back. A text with
        // the saved stamp holds the saved bytes and the index it was lent.
        SavedSettingsText& saved = text.cache->saved;
        if (saved.stamp != text.stamp) {
            forgetSavedSettingsText(*text.cache);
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

void forgetSavedSettingsText(SettingsCache& cache) {
    free(cache.saved.bytes);
    freeIndex(cache.saved.index);
    cache.saved = SavedSettingsText{};
}

void releaseSettingsCache(SettingsCache& cache) {
    forgetSavedSettingsText(cache);
    free(cache.records.entries);
    cache.records = DocumentRecordTable{};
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

uint32_t countSectionStarts(const SettingsText& text) {
    if (SectionIndex* x = usableIndex(text)) {
        while (extendIndex(*x, bytesOf(text))) {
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
            if (e >= x->count && !extendIndex(*x, bytesOf(text))) break;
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
    uint32_t end =
        k.valueEnd - k.valueStart < kNumberBuffer - 1 ? k.valueEnd : k.valueStart + kNumberBuffer - 1;
    return digitsToNumber(text.bytes + k.valueStart, end - k.valueStart);
}
