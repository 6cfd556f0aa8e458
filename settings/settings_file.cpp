#include "settings/settings_file.h"

#include <cstdlib>
#include <cstring>

namespace {

// Extra room for a text whose file could not be opened.
constexpr uint32_t kEmptyTextExtra = 3000;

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
    while (from < limit) {
        const void* p = memchr(b + from, '\r', limit - from);
        if (!p) return limit;
        uint32_t i = uint32_t(static_cast<const uint8_t*>(p) - b);
        if (i + 1 < limit && b[i + 1] == '\n') return i;
        from = i + 1;
    }
    return limit;
}

// Where a section's body ends: before the CR LF that precedes the next "[" at a line start.
uint32_t findBodyEnd(const uint8_t* b, uint32_t length, uint32_t start) {
    uint32_t from = start;
    while (from < length) {
        const void* p = memchr(b + from, '[', length - from);
        if (!p) break;
        uint32_t i = uint32_t(static_cast<const uint8_t*>(p) - b);
        if (isLineStart(b, i)) return i == start ? start : i - 2;
        from = i + 1;
    }
    return length;
}

struct Section {
    uint32_t bodyStart, bodyEnd;
    bool headerEndsText; // "[name]" is the last thing in the text, without CR LF
};

bool findSection(const SettingsText& t, const char* name, uint32_t nameLength, Section* s) {
    const uint8_t* b = t.bytes;
    uint32_t from = 0;
    while (from < t.length) {
        const void* p = memchr(b + from, '[', t.length - from);
        if (!p) return false;
        uint32_t i = uint32_t(static_cast<const uint8_t*>(p) - b);
        from = i + 1;
        if (!isLineStart(b, i)) continue;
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
            if (end - pos > keyLength && memcmp(b + pos, key, keyLength) == 0 && b[pos + keyLength] == '=') {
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
    if (tail) memmove(t.bytes + at + inserted, t.bytes + at + removed, tail);
    uint32_t pos = at;
    for (int i = 0; i < count; ++i) {
        if (pieces[i].length) memcpy(t.bytes + pos, pieces[i].bytes, pieces[i].length);
        pos += pieces[i].length;
    }
    t.length = uint32_t(newLength);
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
    releaseSettingsText(text);
    return replaced;
}

void releaseSettingsText(SettingsText& text) {
    free(text.bytes);
    text = SettingsText{};
}

uint32_t getValue(const SettingsText& text, const char* section, const char* key, const char* defaultText,
                  char* out, uint32_t outCapacity) {
    uint32_t sectionLength = 0, keyLength = 0, defaultLength = 0;
    if (!defaultText) defaultText = "";
    if (!lengthOf(defaultText, &defaultLength)) defaultLength = 0;
    const auto* fallback = reinterpret_cast<const uint8_t*>(defaultText);
    if (!section || !key || !lengthOf(section, &sectionLength) || !lengthOf(key, &keyLength) ||
        sectionLength == 0 || keyLength == 0)
        return store(fallback, defaultLength, out, outCapacity);
    Section s;
    if (!findSection(text, section, sectionLength, &s))
        return store(fallback, defaultLength, out, outCapacity);
    KeyLine k = findKey(text, s, key, keyLength);
    if (!k.found) return store(fallback, defaultLength, out, outCapacity);
    return store(text.bytes + k.valueStart, k.valueEnd - k.valueStart, out, outCapacity);
}

uint32_t getNumber(const SettingsText& text, const char* section, const char* key) {
    char value[12];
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

    Section s;
    if (!findSection(text, section, sectionLength, &s)) {
        Piece separator = {"", 0};
        if (text.length == 0 || endsWith(text, "\r\n\r\n", 4))
            separator = {"", 0};
        else if (endsWith(text, "\r\n", 2))
            separator = crlf;
        else
            separator = {"\r\n\r\n", 4};
        const Piece pieces[] = {separator, {"[", 1},  {section, sectionLength}, {"]\r\n", 3}, keyEq[0],
                                keyEq[1],  valuePiece};
        return splice(text, text.length, 0, pieces, 7);
    }
    KeyLine k = findKey(text, s, key, keyLength);
    if (k.found) return splice(text, k.valueStart, k.valueEnd - k.valueStart, &valuePiece, 1);
    if (k.hasNonEmpty) {
        const Piece pieces[] = {crlf, keyEq[0], keyEq[1], valuePiece};
        return splice(text, k.lastNonEmptyEnd, 0, pieces, 4);
    }
    // No line yet: the key line becomes the body's first line.
    const Piece none = {"", 0};
    const Piece pieces[] = {s.headerEndsText ? crlf : none, keyEq[0], keyEq[1], valuePiece,
                            s.bodyStart < text.length ? crlf : none};
    return splice(text, s.bodyStart, 0, pieces, 5);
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
