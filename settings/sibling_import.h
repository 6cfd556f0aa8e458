// The first-start import of the sibling reader's binary settings file, brenvikor.cfg: a parser of its
// fixed layout (little-endian fields: a 189-byte header, the document entries, the recent list) and
// the import pass that turns it into the program's records and writes them as tevrano.ini at once.
// The sibling file is only read. Every field is checked against the bytes read: a damaged file stops
// the walk where the damage begins and never makes the parser read outside the data. The parser works
// on the caller's bytes and owns nothing; the import reads the file into a block of its own and
// releases it before it returns.
#pragma once

#include <cstdint>

#include "settings/settings_keys.h"

constexpr uint32_t kSiblingHeaderSize = 189;

// The bits of the header's option field (SiblingHeader::optionBits).
enum SiblingOptionBit : uint32_t {
    kSiblingReopenLast = 1,
    kSiblingSmoothNewLine = 2,
    kSiblingInstantHalfShift = 4,
    kSiblingMaximized = 8,
};

struct SiblingHeader {
    FontSpec logFont;  // a pixel height; the face name is always terminated
    uint32_t textColor = 0, backColor = 0;
    uint8_t scrollMode = 0;
    uint8_t speedByMode[3] = {};
    uint32_t optionBits = 0;
    Rect normalPosition;
};

// False when the data is shorter than the header.
bool parseSiblingHeader(const uint8_t* data, uint32_t size, SiblingHeader* header);

struct SiblingDocument {
    uint32_t readingPosition = 0;
    uint32_t fileSize = 0;
    const uint8_t* name = nullptr;  // inside the data, no terminator
    uint32_t nameLength = 0;
};

// A walk over the document list, then the recent list.
struct SiblingCursor {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t offset = 0;   // next entry
    uint32_t left = 0;     // document entries still to come
    bool damaged = false;  // an entry ran past the data: the walk ended early
};

// Starts at the document count after the header (no count: an empty list).
SiblingCursor startSiblingDocuments(const uint8_t* data, uint32_t size);

// The next document entry; false at the end of the list or at the first entry that does not lie
// wholly inside the data (then `damaged` is set).
bool nextSiblingDocument(SiblingCursor& cursor, SiblingDocument* document);

// After the last document: the recent list into `recent` (at most ten paths, each cut to 299
// characters). Only whole entries are taken; returns the number taken, and leaves `recent` alone
// when there is no list, it is empty, or the document walk was damaged.
uint32_t readSiblingRecentFiles(SiblingCursor& cursor, RecentFiles& recent);

// The import pass in its two halves, with the platform's step between them.
//
// readSiblingSettings reads the sibling file through `sibling` into `held` and sets the records of
// `scope` from it (font, colours, mode and speeds, options, window placement, recent files), values
// out of range brought into it as the load pass does. Before it the caller fetches the main window's
// current placement into *scope.placement; after it the caller carries out `effects` (which applies
// the placement) and fetches the placement back, so that the file gets the placement as applied.
// When the sibling file cannot be read or is shorter than its header, nothing is changed, `held` is
// left empty and the result is false.
//
// writeImportedSettings writes tevrano.ini through `own` (section H, the profile, the recent files
// and one record per document entry, in one pass whatever the number of entries) and releases
// `held`. Only a settings file that is missing or empty is written: one with contents, or one that
// cannot be read, is left as it is (false). A sibling file damaged past its header keeps everything
// read up to the damage.
struct SiblingImport {
    SettingsText file;  // the sibling file's bytes
};
bool readSiblingSettings(const SettingsFileIo& sibling, SettingsScope& scope, SettingsEffects* effects,
                         SiblingImport* held);
bool writeImportedSettings(SiblingImport& held, const SettingsFileIo& own, SettingsScope& scope);

// Both halves with nothing between them (the placement written is the one set): true when the
// sibling file was read.
bool importSiblingSettings(const SettingsFileIo& sibling, const SettingsFileIo& own, SettingsScope& scope,
                           SettingsEffects* effects);
