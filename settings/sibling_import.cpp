#include "settings/sibling_import.h"

#include <cstdlib>
#include <cstring>

#include "settings/letter_case_1251.h"
#include "base/little_endian.h"

#include "view/view_state.h"
#include "base/scale.h"

namespace {

// Where the header's fields lie, counted from the start of the file.
enum SiblingHeaderField : uint32_t {
    kFontOffset = 45,
    kTextColorOffset = 105,
    kBackColorOffset = 109,
    kScrollModeOffset = 113,
    kSpeedsOffset = 114,
    kOptionBitsOffset = 117,
    kWindowOffset = 125,
};

// A document entry: its length field, position and size come before the name.
constexpr uint32_t kEntryFixedPart = 12;
constexpr uint32_t kRecentFixedPart = 4;

// Room of the settings text the import writes: twice the sibling file, but a huge file does not
// reserve a huge block (the text grows if it must).
constexpr uint64_t kMaxImportRoom = 16u << 20;

int32_t readSigned(const uint8_t* p) { return int32_t(get32(p)); }

void readFont(const uint8_t* p, FontSpec& f) {
    f.height = readSigned(p);
    f.width = readSigned(p + 4);
    f.escapement = readSigned(p + 8);
    f.orientation = readSigned(p + 12);
    f.weight = readSigned(p + 16);
    f.italic = p[20];
    f.underline = p[21];
    f.strikeOut = p[22];
    f.charSet = p[23];
    f.outPrecision = p[24];
    f.clipPrecision = p[25];
    f.quality = p[26];
    f.pitchAndFamily = p[27];
    memcpy(f.faceName, p + 28, sizeof f.faceName);
    f.faceName[sizeof f.faceName - 1] = 0;
}

void applyHeader(const SiblingHeader& h, SettingsScope& s, SettingsEffects* effects) {
    ViewState& v = *s.view;
    SettingsFields& f = *s.fields;
    v.logFont = h.logFont;
    v.logFont.height =
        usableFontSize(scaleForDpi(v.logFont.height, kBaseDpi, uint32_t(s.pixelsPerInch)), s.pixelsPerInch);
    v.logFont.width =
        usableFontSize(scaleForDpi(v.logFont.width, kBaseDpi, uint32_t(s.pixelsPerInch)), s.pixelsPerInch);
    v.textColor = h.textColor;
    v.backColor = h.backColor;
    v.scrollMode = usableScrollMode(h.scrollMode);
    for (int i = 0; i < 3; ++i) f.speedByMode[i] = h.speedByMode[i];
    v.speed = f.speedByMode[effectiveScrollMode(v.scrollMode)];
    setSpeedEffects(v, effects);

    s.options->autoOpenLastFile = (h.optionBits & kSiblingReopenLast) ? 1 : 0;
    s.options->smoothNewLine = (h.optionBits & kSiblingSmoothNewLine) ? 1 : 0;
    s.options->instantHalfShift = (h.optionBits & kSiblingInstantHalfShift) ? 1 : 0;
    f.windowMaximized = (h.optionBits & kSiblingMaximized) ? 1 : 0;

    // The sibling program counted its window and font in 96-dpi pixels.
    Rect normal = usableWindowRect(h.normalPosition)
                      ? rectForDpi(h.normalPosition, kBaseDpi, uint32_t(s.pixelsPerInch))
                      : s.placement->normalPosition;
    setPlacement(*s.placement, normal, f.windowMaximized);
    effects->applyPlacement = true;
}

// The records the import has made, by name (without letter case) and size, so that an entry finds
// the record of an earlier entry of the same document without the record lookup's walk over every
// record: the import makes each record once and updates it for every later entry of its document.
// The text holds no other records (the import writes only a missing or empty settings file).
struct MadeRecord {
    uint64_t key;  // 0: a free slot
    uint32_t size, number;
};

struct MadeRecords {
    MadeRecord* slots = nullptr;
    uint32_t mask = 0, count = 0;
    bool failed = false;  // memory ran out: the record lookup finds the records instead
};

uint64_t nameKey(const uint8_t* name, uint32_t length, uint32_t size) {
    uint64_t h = 0xCBF29CE484222325ull ^ size;
    for (uint32_t i = 0; i < length; ++i) h = (h ^ toLower1251(name[i])) * 0x100000001B3ull;
    return h ? h : 1;
}

bool growMadeRecords(MadeRecords& m) {
    uint64_t capacity = m.slots ? (uint64_t(m.mask) + 1) * 2 : 1024;
    if (capacity > UINT32_MAX / sizeof(MadeRecord)) return false;
    auto* slots = static_cast<MadeRecord*>(calloc(size_t(capacity), sizeof(MadeRecord)));
    if (!slots) return false;
    uint32_t mask = uint32_t(capacity - 1);
    for (uint32_t i = 0; m.slots && i <= m.mask; ++i) {
        if (!m.slots[i].key) continue;
        uint32_t j = uint32_t(m.slots[i].key) & mask;
        while (slots[j].key) j = (j + 1) & mask;
        slots[j] = m.slots[i];
    }
    free(m.slots);
    m.slots = slots;
    m.mask = mask;
    return true;
}

// The record of `name` and `size` among those made, 0 when there is none. `name` is compared with
// each candidate's N as the text holds it, as the record lookup compares them.
uint32_t findMadeRecord(const MadeRecords& m, const SettingsText& text, uint32_t profileNumber, uint64_t key,
                        const char* name, uint32_t size) {
    if (!m.slots) return 0;
    uint32_t nameLength = uint32_t(strnlen(name, kPathSize - 1));
    for (uint32_t j = uint32_t(key) & m.mask; m.slots[j].key; j = (j + 1) & m.mask) {
        const MadeRecord& r = m.slots[j];
        if (r.key != key || r.size != size) continue;
        char section[kNameSize], stored[kPathSize];
        uint32_t n = getValue(text, recordSectionName(section, profileNumber, r.number), "N", "", stored,
                              sizeof stored);
        if (compareNoCase1251(reinterpret_cast<const uint8_t*>(stored), n,
                              reinterpret_cast<const uint8_t*>(name), nameLength) == 0)
            return r.number;
    }
    return 0;
}

// Takes in record `number` just made, under its N as the text holds it (cut as a value is cut).
void addMadeRecord(MadeRecords& m, const SettingsText& text, uint32_t profileNumber, uint32_t number,
                   uint32_t size) {
    if (m.failed) return;
    if ((uint64_t(m.count) + 1) * 2 > (m.slots ? uint64_t(m.mask) + 1 : 0) && !growMadeRecords(m)) {
        m.failed = true;
        return;
    }
    char section[kNameSize], stored[kPathSize];
    uint32_t n =
        getValue(text, recordSectionName(section, profileNumber, number), "N", "", stored, sizeof stored);
    uint64_t key = nameKey(reinterpret_cast<const uint8_t*>(stored), n, size);
    uint32_t j = uint32_t(key) & m.mask;
    while (m.slots[j].key) j = (j + 1) & m.mask;
    m.slots[j] = {key, size, number};
    ++m.count;
}

void writeRecords(const uint8_t* data, uint32_t size, SettingsText& text, SettingsScope& scope) {
    // The sibling's records carry no bookmarks, and the program's own are no business of theirs.
    SettingsScope s = scope;
    s.bookmarks = nullptr;
    DocumentState& d = *s.document;
    SettingsFields& f = *s.fields;
    char profile[kNameSize];
    profileSectionName(profile, f.profileNumber);
    f.recordCount = getNumber(text, profile, "SFN");
    MadeRecords made;
    SiblingCursor cursor = startSiblingDocuments(data, size);
    SiblingDocument entry;
    while (nextSiblingDocument(cursor, &entry)) {
        s.view->topLineOffset = entry.readingPosition;
        d.fileSize = entry.fileSize;
        d.documentEncoding = EncodingNone;
        uint32_t n = entry.nameLength < kPathSize - 1 ? entry.nameLength : kPathSize - 1;
        memcpy(d.previousDocumentName, entry.name, n);
        d.previousDocumentName[n] = 0;
        f.fileShown = 1;
        if (made.failed) {
            updateDocumentRecord(text, s);
            continue;
        }
        uint32_t length = uint32_t(strnlen(d.previousDocumentName, kPathSize - 1));
        uint64_t key = nameKey(reinterpret_cast<const uint8_t*>(d.previousDocumentName), length, d.fileSize);
        uint32_t k = findMadeRecord(made, text, f.profileNumber, key, d.previousDocumentName, d.fileSize);
        uint32_t before = f.recordCount;
        writeDocumentRecord(text, s, k);
        if (k == 0 && f.recordCount != before)
            addMadeRecord(made, text, f.profileNumber, f.recordCount, d.fileSize);
    }
    free(made.slots);
}

}  // namespace

bool parseSiblingHeader(const uint8_t* data, uint32_t size, SiblingHeader* h) {
    if (!data || size < kSiblingHeaderSize) return false;
    readFont(data + kFontOffset, h->logFont);
    h->textColor = get32(data + kTextColorOffset);
    h->backColor = get32(data + kBackColorOffset);
    h->scrollMode = data[kScrollModeOffset];
    for (int i = 0; i < 3; ++i) h->speedByMode[i] = data[kSpeedsOffset + i];
    h->optionBits = get32(data + kOptionBitsOffset);
    h->normalPosition.left = readSigned(data + kWindowOffset);
    h->normalPosition.top = readSigned(data + kWindowOffset + 4);
    h->normalPosition.right = readSigned(data + kWindowOffset + 8);
    h->normalPosition.bottom = readSigned(data + kWindowOffset + 12);
    return true;
}

SiblingCursor startSiblingDocuments(const uint8_t* data, uint32_t size) {
    SiblingCursor c;
    c.data = data;
    c.size = size;
    if (!data || size < kSiblingHeaderSize + 4) {
        c.offset = size;
        return c;
    }
    c.left = get32(data + kSiblingHeaderSize);
    c.offset = kSiblingHeaderSize + 4;
    return c;
}

bool nextSiblingDocument(SiblingCursor& c, SiblingDocument* document) {
    if (c.left == 0 || c.damaged) return false;
    uint64_t at = c.offset;
    if (at + kEntryFixedPart > c.size) {
        c.damaged = true;
        return false;
    }
    const uint8_t* p = c.data + at;
    uint32_t firstPart = get32(p);
    uint64_t countAt = at + firstPart;
    if (firstPart < kEntryFixedPart || countAt + 4 > c.size) {
        c.damaged = true;
        return false;
    }
    uint64_t next = countAt + 8 + 4 * uint64_t(get32(c.data + countAt));
    if (next > c.size) {
        c.damaged = true;
        return false;
    }
    document->readingPosition = get32(p + 4);
    document->fileSize = get32(p + 8);
    document->name = p + kEntryFixedPart;
    document->nameLength = firstPart - kEntryFixedPart;
    c.offset = uint32_t(next);
    --c.left;
    return true;
}

uint32_t readSiblingRecentFiles(SiblingCursor& c, RecentFiles& recent) {
    if (c.damaged || c.left != 0 || uint64_t(c.offset) + 4 > c.size) return 0;
    uint32_t listed = get32(c.data + c.offset);
    uint64_t at = uint64_t(c.offset) + 4;
    uint32_t taken = 0;
    while (taken < listed && taken < kRecentSlots) {
        if (at + kRecentFixedPart > c.size) break;
        uint32_t length = get32(c.data + at);
        if (length < kRecentFixedPart || at + length > c.size) break;
        uint32_t n = length - kRecentFixedPart;
        if (n > kRecentSlotSize - 1) n = kRecentSlotSize - 1;
        memcpy(recent.slots[taken], c.data + at + kRecentFixedPart, n);
        recent.slots[taken][n] = 0;
        ++taken;
        at += length;
    }
    if (taken) recent.count = taken;
    return taken;
}

bool readSiblingSettings(const SettingsFileIo& sibling, SettingsScope& s, SettingsEffects* effects,
                         SiblingImport* held) {
    *effects = SettingsEffects{};
    *held = SiblingImport{};
    SettingsText& file = held->file;
    SiblingHeader header;
    if (!loadSettingsText(file, sibling, 0, nullptr) ||
        !parseSiblingHeader(file.bytes, file.length, &header)) {
        releaseSettingsText(file);
        return false;
    }
    applyHeader(header, s, effects);
    SiblingCursor cursor = startSiblingDocuments(file.bytes, file.length);
    SiblingDocument skipped;
    while (nextSiblingDocument(cursor, &skipped)) {
    }
    readSiblingRecentFiles(cursor, *s.recent);
    effects->source = kSettingsRead;
    return true;
}

bool writeImportedSettings(SiblingImport& held, const SettingsFileIo& own, SettingsScope& s) {
    SettingsText& file = held.file;
    const uint8_t* data = file.bytes;
    uint32_t size = file.length;
    setStandardProfileName(*s.fields);
    uint64_t room = 2 * uint64_t(size);
    SettingsText text;
    loadSettingsText(text, own, uint32_t(room < kMaxImportRoom ? room : kMaxImportRoom), s.cache);
    bool written = false;
    if (text.length == 0 && !text.unreadable) {
        writeGeneralSettings(text, s);
        writeRecords(data, size, text, s);
        // The sibling file is let go of first (it was read without a cache, so nothing of it is kept);
        // the cache keeps this program's own file, which the next pass reads back.
        releaseSettingsText(file);
        written = saveSettingsText(text);
    } else {
        releaseSettingsText(file);
        releaseSettingsText(text);
    }

    DocumentState& d = *s.document;
    d.previousDocumentName[0] = 0;
    s.view->topLineOffset = 0;
    d.fileSize = 0;
    s.fields->fileShown = 0;
    return written;
}

bool importSiblingSettings(const SettingsFileIo& sibling, const SettingsFileIo& own, SettingsScope& s,
                           SettingsEffects* effects) {
    SiblingImport held;
    if (!readSiblingSettings(sibling, s, effects, &held)) return false;
    writeImportedSettings(held, own, s);
    return true;
}
