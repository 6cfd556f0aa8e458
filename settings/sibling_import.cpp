#include "settings/sibling_import.h"

#include <cstring>

#include "view/autoscroll.h"

namespace {

// Offsets of the header fields.
constexpr uint32_t kFontOffset = 45;
constexpr uint32_t kTextColorOffset = 105;
constexpr uint32_t kBackColorOffset = 109;
constexpr uint32_t kScrollModeOffset = 113;
constexpr uint32_t kSpeedsOffset = 114;
constexpr uint32_t kOptionBitsOffset = 117;
constexpr uint32_t kWindowOffset = 125;

// A document entry: its length field, position and size come before the name.
constexpr uint32_t kEntryFixedPart = 12;
constexpr uint32_t kRecentFixedPart = 4;

// Room of the settings text the import writes: twice the sibling file, but a huge file does not
// reserve a huge block (the text grows if it must).
constexpr uint64_t kMaxImportRoom = 16u << 20;

uint32_t read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t readSigned(const uint8_t* p) {
    return int32_t(read32(p));
}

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
    v.textColor = h.textColor;
    v.backColor = h.backColor;
    v.scrollMode = h.scrollMode;
    for (int i = 0; i < 3; ++i)
        f.speedByMode[i] = h.speedByMode[i];
    v.speed = f.speedByMode[effectiveScrollMode(v.scrollMode)];
    setSpeedEffects(v, effects);

    s.options->autoOpenLastFile = (h.optionBits & kSiblingReopenLast) ? 1 : 0;
    s.options->smoothNewLine = (h.optionBits & kSiblingSmoothNewLine) ? 1 : 0;
    s.options->instantHalfShift = (h.optionBits & kSiblingInstantHalfShift) ? 1 : 0;
    f.windowMaximized = (h.optionBits & kSiblingMaximized) ? 1 : 0;

    setPlacement(*s.placement, h.normalPosition, f.windowMaximized);
    effects->applyPlacement = true;
}

void writeRecords(const uint8_t* data, uint32_t size, SettingsText& text, SettingsScope& s) {
    DocumentState& d = *s.document;
    SiblingCursor cursor = startSiblingDocuments(data, size);
    SiblingDocument entry;
    while (nextSiblingDocument(cursor, &entry)) {
        s.view->topLineOffset = entry.readingPosition;
        d.fileSize = entry.fileSize;
        d.documentEncoding = EncodingNone;
        uint32_t n = entry.nameLength < kSiblingNameSize - 1 ? entry.nameLength : kSiblingNameSize - 1;
        memcpy(d.previousDocumentName, entry.name, n);
        d.previousDocumentName[n] = 0;
        s.fields->fileShown = 1;
        updateDocumentRecord(text, s);
    }
}

} // namespace

bool parseSiblingHeader(const uint8_t* data, uint32_t size, SiblingHeader* h) {
    if (!data || size < kSiblingHeaderSize) return false;
    readFont(data + kFontOffset, h->logFont);
    h->textColor = read32(data + kTextColorOffset);
    h->backColor = read32(data + kBackColorOffset);
    h->scrollMode = data[kScrollModeOffset];
    for (int i = 0; i < 3; ++i)
        h->speedByMode[i] = data[kSpeedsOffset + i];
    h->optionBits = read32(data + kOptionBitsOffset);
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
    c.left = read32(data + kSiblingHeaderSize);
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
    uint32_t firstPart = read32(p);
    uint64_t countAt = at + firstPart;
    if (firstPart < kEntryFixedPart || countAt + 4 > c.size) {
        c.damaged = true;
        return false;
    }
    uint64_t next = countAt + 8 + 4 * uint64_t(read32(c.data + countAt));
    if (next > c.size) {
        c.damaged = true;
        return false;
    }
    document->readingPosition = read32(p + 4);
    document->fileSize = read32(p + 8);
    document->name = p + kEntryFixedPart;
    document->nameLength = firstPart - kEntryFixedPart;
    c.offset = uint32_t(next);
    --c.left;
    return true;
}

uint32_t readSiblingRecentFiles(SiblingCursor& c, RecentFiles& recent) {
    if (c.damaged || c.left != 0 || uint64_t(c.offset) + 4 > c.size) return 0;
    uint32_t listed = read32(c.data + c.offset);
    uint64_t at = uint64_t(c.offset) + 4;
    uint32_t taken = 0;
    while (taken < listed && taken < kRecentSlots) {
        if (at + kRecentFixedPart > c.size) break;
        uint32_t length = read32(c.data + at);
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

bool importSiblingSettings(const SettingsFileIo& sibling, const SettingsFileIo& own, SettingsScope& s,
                           SettingsEffects* effects) {
    *effects = SettingsEffects{};
    SettingsText file;
    SiblingHeader header;
    if (!loadSettingsText(file, sibling, 0) || !parseSiblingHeader(file.bytes, file.length, &header)) {
        releaseSettingsText(file);
        return false;
    }
    const uint8_t* data = file.bytes;
    uint32_t size = file.length;
    applyHeader(header, s, effects);

    SiblingCursor cursor = startSiblingDocuments(data, size);
    SiblingDocument skipped;
    while (nextSiblingDocument(cursor, &skipped)) {
    }
    readSiblingRecentFiles(cursor, *s.recent);

    setStandardProfileName(*s.fields);
    uint64_t room = 2 * uint64_t(size);
    SettingsText text;
    loadSettingsText(text, own, uint32_t(room < kMaxImportRoom ? room : kMaxImportRoom));
    writeGeneralSettings(text, s);
    writeRecords(data, size, text, s);
    // The sibling file first: the engine keeps the last text released or saved, and the next pass
    // reads this program's own file back.
    releaseSettingsText(file);
    saveSettingsText(text);

    DocumentState& d = *s.document;
    d.previousDocumentName[0] = 0;
    s.view->topLineOffset = 0;
    d.fileSize = 0;
    s.fields->fileShown = 0;
    return true;
}
