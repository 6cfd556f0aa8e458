// The sibling program's settings file: the parser walks an exact-size copy (every document name must
// lie inside it, the walk must end), then the whole import runs over memory files and, when it
// succeeds, leaves a settings file the engine reads back with the font and colours it set, and the
// records the record update would make entry by entry.
#include <string>

#include "fuzz/fuzz_support.h"
#include "settings/memory_file.h"
#include "settings/settings_records.h"
#include "settings/sibling_import.h"
#include "view/layout.h"

namespace {

void walk(const uint8_t* data, uint32_t size) {
    SiblingHeader header;
    bool hasHeader = parseSiblingHeader(data, size, &header);
    FUZZ_CHECK(hasHeader == (size >= kSiblingHeaderSize));
    if (hasHeader) FUZZ_CHECK(std::memchr(header.logFont.faceName, 0, sizeof header.logFont.faceName));
    SiblingCursor cursor = startSiblingDocuments(data, size);
    SiblingDocument document;
    uint32_t documents = 0;
    while (nextSiblingDocument(cursor, &document)) {
        FUZZ_CHECK(document.name >= data && document.name + document.nameLength <= data + size);
        touchAll(document.name, document.nameLength);
        FUZZ_CHECK(cursor.offset <= size);
        FUZZ_CHECK(++documents <= size / 4);  // every entry takes bytes: the walk ends
    }
    RecentFiles recent;
    uint32_t taken = readSiblingRecentFiles(cursor, recent);
    FUZZ_CHECK(taken <= kRecentSlots && recent.count <= kRecentSlots);
    for (uint32_t i = 0; i < recent.count; ++i) FUZZ_CHECK(std::memchr(recent.slots[i], 0, kRecentSlotSize));
}

// The settings file the import should write, made as the record update makes records: once per
// entry, each looked up among all the records before it. Empty when the entries are too many for
// that to be quick.
std::string importedByRecordUpdate(const uint8_t* data, size_t size) {
    MemoryFile sibling, own;
    setMemoryFile(sibling, data, uint32_t(size));
    SettingsFileIo siblingIo = memoryFileIo(&sibling), ownIo = memoryFileIo(&own);
    SettingsRecords r;
    setDefaultFont(r.view.logFont);
    r.placement.showCmd = 1;
    r.placement.normalPosition = {50, 60, 850, 660};
    SettingsEffects effects;
    SiblingImport held;
    std::string bytes;
    if (readSiblingSettings(siblingIo, r.scope, &effects, &held)) {
        setStandardProfileName(r.fields);
        SettingsText text;
        loadSettingsText(text, ownIo, 0, r.scope.cache);
        writeGeneralSettings(text, r.scope);
        SiblingCursor cursor = startSiblingDocuments(held.file.bytes, held.file.length);
        SiblingDocument entry;
        uint32_t entries = 0;
        while (nextSiblingDocument(cursor, &entry) && ++entries <= 300) {
            r.view.topLineOffset = entry.readingPosition;
            r.document.fileSize = entry.fileSize;
            r.document.documentEncoding = EncodingNone;
            uint32_t n = entry.nameLength < kPathSize - 1 ? entry.nameLength : kPathSize - 1;
            std::memcpy(r.document.previousDocumentName, entry.name, n);
            r.document.previousDocumentName[n] = 0;
            r.fields.fileShown = 1;
            updateDocumentRecord(text, r.scope);
        }
        releaseSettingsText(held.file);
        if (entries <= 300 && saveSettingsText(text))
            bytes.assign(reinterpret_cast<const char*>(own.bytes), own.length);
        else
            releaseSettingsText(text);
    }
    releaseMemoryFile(sibling);
    releaseMemoryFile(own);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    uint8_t* copy = exactCopy(data, size);
    walk(copy, uint32_t(size));
    std::free(copy);

    MemoryFile sibling, own;
    setMemoryFile(sibling, data, uint32_t(size));
    SettingsFileIo siblingIo = memoryFileIo(&sibling), ownIo = memoryFileIo(&own);
    SettingsRecords r;
    ViewState& view = r.view;
    RecentFiles& recent = r.recent;
    SettingsFields& fields = r.fields;
    setDefaultFont(view.logFont);
    r.placement.showCmd = 1;
    r.placement.normalPosition = {50, 60, 850, 660};
    SettingsEffects effects;
    bool imported = importSiblingSettings(siblingIo, ownIo, r.scope, &effects);
    FUZZ_CHECK(imported == (size >= kSiblingHeaderSize));
    FUZZ_CHECK(sibling.saves == 0);
    FUZZ_CHECK(own.exists == imported);
    FUZZ_CHECK(recent.count <= kRecentSlots);
    FUZZ_CHECK(view.scrollMode <= Wave);
    FUZZ_CHECK(usableWindowRect(r.placement.normalPosition));
    FUZZ_CHECK(view.logFont.height == usableFontSize(view.logFont.height, r.scope.pixelsPerInch));
    if (imported) {
        SettingsText text;
        FUZZ_CHECK(loadSettingsText(text, ownIo, 0, r.scope.cache));
        char profile[kNameSize];
        profileSectionName(profile, fields.profileNumber);
        char face[64];
        getValue(text, profile, "FN", "", face, sizeof face);
        // Stored up to a CR LF: a name from the binary file never adds lines to the settings file.
        std::string expected = view.logFont.faceName;
        if (expected.find("\r\n") != std::string::npos) expected.resize(expected.find("\r\n"));
        FUZZ_CHECK(face == expected);
        char count[16];
        getValue(text, "H", "CP", "", count, sizeof count);
        FUZZ_CHECK(textToNumber(count) == fields.profileNumber);
        FUZZ_CHECK(getNumber(text, profile, "FTC") == view.textColor);
        releaseSettingsText(text);
        // The records as the record update makes them, byte for byte.
        std::string literal = importedByRecordUpdate(data, size);
        FUZZ_CHECK(literal.empty() ||
                   literal == std::string(reinterpret_cast<const char*>(own.bytes), own.length));
    }
    releaseMemoryFile(sibling);
    releaseMemoryFile(own);
    return 0;
}
