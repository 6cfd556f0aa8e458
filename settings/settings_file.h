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

// How the engine reaches the file. Every operation gets `context` back. A save never writes over the
// settings file directly: it writes a temporary file beside it and then puts that in its place in one
// step, so a crash or a full disk during the write leaves the old file whole.
enum FileOpenResult : uint8_t {
    kFileOpened = 0,
    kFileMissing = 1,    // there is no such file: a save creates it
    kFileUnreadable = 2, // it exists but cannot be opened (locked, no access): a save leaves it alone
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
    // Test hook: every lookup of a pass over this file scans the text from its start, without the
    // index of section headers, so a test can show that both ways give the same results and bytes.
    bool scanWithoutIndex = false;
};

// Where the section headers of a SettingsText are (settings/section_index.h): built by the pass's
// first lookup, kept up to date by every change, so that a lookup costs the same in a file of ten
// records and of ten thousand. Owned by the text and released with it.
struct SectionIndex;

// The in-memory copy of the settings file during one pass.
struct SettingsText {
    uint8_t* bytes = nullptr; // no terminator
    uint32_t length = 0;
    uint32_t capacity = 0;
    const SettingsFileIo* io = nullptr;
    // The file exists but could not be opened or read whole (locked, read error, no memory): a save of
    // this text would lose its contents, so saveSettingsText leaves the file alone.
    bool unreadable = false;
    SectionIndex* index = nullptr; // null: lookups scan the text (a text not made by loadSettingsText)
    // Names the text's present bytes: every change gives the text a new stamp, and a text read from a
    // file whose bytes equal those of the last text saved gets that text's stamp back. A caller may
    // keep what it has worked out from a text under its stamp and use it again while the stamp holds.
    uint64_t stamp = 0;
    bool asRead = false; // the bytes are those of the file: read from it, unchanged, or just saved to it
};

// Section and key names are at most this long (F4294967295-4294967295), terminator included.
constexpr uint32_t kNameSize = 24;
// numberToText needs this much room: ten digits and a terminator.
constexpr uint32_t kNumberTextSize = 11;

// Reads the whole file into `text` with `room` extra bytes. True if the file was read; false when it
// cannot be opened or read, with an empty text (every lookup then gives its default). The text must
// be released by saveSettingsText or releaseSettingsText in either case.
bool loadSettingsText(SettingsText& text, const SettingsFileIo& io, uint32_t room);

// Writes the text back (temporary file, then replace) and releases it. True when the file was
// replaced; on any failure the old file stays as it was. Callers other than tests ignore the result.
bool saveSettingsText(SettingsText& text);

// Releases the text without writing.
void releaseSettingsText(SettingsText& text);

// The engine keeps the bytes of the last text it saved, or read and released unchanged, with that
// text's index of section headers and its stamp, so that the next pass, which reads those bytes back
// (an open saves and then loads), compares them and takes the index and the stamp over instead of
// starting afresh. Bytes that differ in any way get a new index and a new stamp. This lets go of what
// is kept (the benchmarks measure a pass without it).
void forgetSavedSettingsText();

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
// cut at its first CR LF, so that it never adds lines to the file. The buffer grows as needed; false only when memory for that runs out, with the text unchanged.
bool setValue(SettingsText& text, const char* section, const char* key, const char* value);

// setValue with the number's decimal text.
bool setNumber(SettingsText& text, const char* section, const char* key, uint32_t number);

// The unsigned decimal digits of `number`, zero-terminated, in `out` (kNumberTextSize bytes); returns out.
char* numberToText(uint32_t number, char* out);

// Every ASCII digit of the text, in order, taken as a decimal number modulo 2^32; other bytes are
// ignored, so "-5" gives 5 and the text of a negative value written by numberToText reads back the same.
uint32_t textToNumber(const char* text);

// `prefix` followed by the decimal digits of `number`, zero-terminated, cut to outCapacity - 1 bytes
// (kNameSize always suffices for the names the program builds); returns out.
char* makeKeyName(char* out, uint32_t outCapacity, const char* prefix, uint32_t number);
