// The settings file engine: tevrano.ini is read whole into a SettingsText, looked up and changed in
// memory, and written back whole. The text is owned by the pass that loaded it and released when the
// pass ends (saveSettingsText or releaseSettingsText). The engine never touches a file itself: the
// caller hands it a SettingsFileIo, which the Win32 side backs with real files and the tests with
// memory (settings/memory_file.h).
//
// File format: single-byte text, CR LF line ends only. "[name]" is a section header when the "[" opens
// the text or follows CR LF and the "]" is followed by CR LF or the end. A key line is name=value; the
// value runs to the next CR LF. Names are compared exactly; the first match wins. Every later section
// is preceded by one empty line, and the last line has no CR LF.
#pragma once

#include <cstdint>

#include "settings/setting_numbers.h"

// How the engine reaches the file. Every operation gets `context` back. A save never writes over the
// settings file directly: it writes a temporary file beside it and then puts that in its place in one
// step, so a crash or a full disk during the write leaves the old file whole.
enum FileOpenResult : uint8_t {
    kFileOpened = 0,
    kFileMissing = 1,     // there is no such file: a save creates it
    kFileUnreadable = 2,  // it exists but cannot be opened (locked, no access): a save leaves it alone
};

struct SettingsFileIo {
    void* context = nullptr;
    // Opens the file for reading and gives its size.
    FileOpenResult (*openForReading)(void* context, uint64_t* size) = nullptr;
    // Reads exactly `length` bytes from the start of the open file; false when fewer could be read.
    bool (*readAll)(void* context, uint8_t* buffer, uint32_t length) = nullptr;
    void (*closeReading)(void* context) = nullptr;
    // Creates (or truncates) the temporary file beside the settings file.
    bool (*createTemporary)(void* context) = nullptr;
    // Appends bytes to the temporary file; false when not all were written.
    bool (*writeTemporary)(void* context, const uint8_t* bytes, uint32_t length) = nullptr;
    // Flushes and closes the temporary file and puts it in the place of the settings file in one step
    // (Win32: FlushFileBuffers, then MoveFileEx with MOVEFILE_REPLACE_EXISTING|MOVEFILE_WRITE_THROUGH).
    bool (*replaceWithTemporary)(void* context) = nullptr;
    // Closes and deletes the temporary file after a failed write.
    void (*discardTemporary)(void* context) = nullptr;
};

// Where the section headers of a SettingsText are (settings/section_index.h): built by the pass's
// first lookup, kept up to date by every change, so that a lookup costs the same in a file of ten
// records and of ten thousand. Owned by the text and released with it.
struct SectionIndex;

// The size (L) of every document record of one settings text, worked out by the walk of a record
// lookup (findDocumentRecord, settings/settings_keys.h) and kept under the text's stamp, so that the
// next lookups on the same bytes compare sizes here instead of walking every record again. Only the
// first section of a record number is in the table, in the order of the text.
struct DocumentRecordEntry {
    uint32_t number, size;
};

struct DocumentRecordTable {
    uint64_t stamp = 0;  // 0: holds nothing
    uint32_t profileNumber = 0, recordCount = 0;
    uint32_t count = 0, capacity = 0;
    DocumentRecordEntry* entries = nullptr;
};

// The last text saved, or read and released unchanged: bytes the file holds. Its bytes, its stamp and
// its index, which is lent to a text that reads the same bytes back and returned when that text is
// released unchanged.
struct SavedSettingsText {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    uint64_t stamp = 0;
    SectionIndex* index = nullptr;
};

// What the engine and the passes keep of one settings file from one pass to the next: the last text
// saved, or read and released unchanged, with its index of section headers and its stamp, so that the
// next pass, which reads those bytes back (an open saves and then loads), compares them and takes the
// index and the stamp over instead of starting afresh (bytes that differ in any way get a new index
// and a new stamp); the counter the stamps come from; and the record table. The program has one, for
// its own tevrano.ini (the settings subsystem's Win32 side defines it), and hands it to every pass in
// SettingsScope::cache; tests and benchmarks make their own. Released with releaseSettingsCache.
struct SettingsCache {
    SavedSettingsText saved;
    uint64_t lastStamp = 0;
    DocumentRecordTable records;
};

// The in-memory copy of the settings file during one pass.
struct SettingsText {
    uint8_t* bytes = nullptr;  // no terminator
    uint32_t length = 0;
    uint32_t capacity = 0;
    const SettingsFileIo* io = nullptr;
    // The file exists but could not be opened or read whole (locked, read error, no memory): a save of
    // this text would lose its contents, so saveSettingsText leaves the file alone.
    bool unreadable = false;
    SectionIndex* index = nullptr;   // null: lookups scan the text (a text loaded without a cache)
    SettingsCache* cache = nullptr;  // where the text's pass keeps what the next pass takes over
    // Names the text's present bytes: every change gives the text a new stamp, and a text read from a
    // file whose bytes equal those of the last text saved gets that text's stamp back. A caller may
    // keep what it has worked out from a text under its stamp and use it again while the stamp holds.
    // Stamps come from the text's cache; a text without one keeps stamp 0, which names nothing.
    uint64_t stamp = 0;
    bool asRead = false;  // the bytes are those of the file: read from it, unchanged, or just saved to it
};

// Reads the whole file into `text` with `room` extra bytes. True if the file was read; false when it
// cannot be opened or read, with an empty text (every lookup then gives its default). The text must
// be released by saveSettingsText or releaseSettingsText in either case. With a cache the text gets an
// index of its section headers (taken over from the cache when the bytes are the saved ones) and
// leaves its bytes in the cache when it is released as the file holds it. Without one (null) nothing
// is kept and every lookup scans the text from its start: a file read once (the sibling program's),
// and the plain reference the tests hold the index against.
bool loadSettingsText(SettingsText& text, const SettingsFileIo& io, uint32_t room, SettingsCache* cache);

// Writes the text back (temporary file, then replace) and releases it. True when the file was
// replaced; on any failure the old file stays as it was. Callers other than tests ignore the result.
bool saveSettingsText(SettingsText& text);

// Releases the text without writing.
void releaseSettingsText(SettingsText& text);

// Lets go of the saved text the cache keeps (the benchmarks measure a pass without it, as after
// another program changed the file).
void forgetSavedSettingsText(SettingsCache& cache);

// Frees everything the cache holds; it can be used again.
void releaseSettingsCache(SettingsCache& cache);

// The number of "[" bytes that open a line (the section headers, and lines that only look like one).
uint32_t countSectionStarts(const SettingsText& text);

// One section of a walk over the text in the order of its headers, for a caller that looks at many
// sections at once (the document records). Every header is visited, so a name may come again; only
// the first header of a name is the one a lookup by that name finds (isFirstSection). The name
// points into the text.
struct SectionView {
    const uint8_t* name = nullptr;
    uint32_t nameLength = 0;
    uint32_t bodyStart = 0, bodyEnd = 0;
};

// The next section of the walk after *cursor (0 starts it); false at the end. The text must not
// change while a walk goes on.
bool nextSection(const SettingsText& text, uint32_t* cursor, SectionView* section);

// True when no earlier header has the name of this section of a walk.
bool isFirstSection(const SettingsText& text, const SectionView& section);

// getNumber for a section of a walk.
uint32_t getSectionNumber(const SettingsText& text, const SectionView& section, const char* key);

// getValue for a section of a walk.
uint32_t getSectionValue(const SettingsText& text, const SectionView& section, const char* key,
                         const char* defaultText, char* out, uint32_t outCapacity);

// Stores the value of `key` in `section` (or `defaultText` when absent) in `out`, cut to
// outCapacity - 1 bytes and zero-terminated; returns the number of bytes stored. A capacity of 0
// stores nothing.
uint32_t getValue(const SettingsText& text, const char* section, const char* key, const char* defaultText,
                  char* out, uint32_t outCapacity);

// The key's value as an unsigned number; 0 when the key or the section is absent.
uint32_t getNumber(const SettingsText& text, const char* section, const char* key);

// Replaces or inserts the key line, creating the section at the end when it is absent. A value is
// cut at its first CR LF, so that it never adds lines to the file. The buffer grows as needed; false only
// when memory for that runs out, with the text unchanged.
bool setValue(SettingsText& text, const char* section, const char* key, const char* value);

// setValue with the number's decimal text.
bool setNumber(SettingsText& text, const char* section, const char* key, uint32_t number);
