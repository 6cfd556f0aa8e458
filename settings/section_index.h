// The index of section headers of a settings text, which the settings engine (settings_file.cpp)
// keeps for each text it loads with a cache and updates with every change, so that a lookup costs the
// same in a file of ten records and of ten thousand. Nothing else uses it.
#pragma once

#include <cstdint>

constexpr uint32_t kNoHeader = UINT32_MAX;  // SectionIndex::nameLength of a "[" line that is no header
constexpr uint32_t kNoEntry = UINT32_MAX;   // no entry: what lookupEntry gives for a name not there

// Every "[" that opens a line, in text order, and for those that are section headers the length of
// the name and its first bytes. A header line is "[" name "]" up to its CR LF or the end of the text:
// what the scan in findSection accepts for a name without CR LF (a name with one is left to the scan).
// The index is made only as far as the lookups need it: the keys of a pass live in the first
// sections, and the one walk over the document records carries it to the end. A name deep in the
// text is found by comparing the stored name words; after a few such lookups in one pass the names
// are hashed, so that no pattern of lookups costs more than the size of the file allows.
struct SectionIndex {
    bool unavailable = false;  // memory ran out: the pass scans as before
    uint32_t scanned = 0;      // every line start before this offset is indexed
    uint32_t count = 0, capacity = 0;
    uint32_t* start = nullptr;
    uint32_t* nameLength = nullptr;  // kNoHeader for a "[" line that is no header
    uint64_t* nameWord = nullptr;    // the name's first bytes, up to eight, the rest zero
    uint32_t* slots = nullptr;       // once hashed: entry + 1 of the first header of a name; 0 free
    uint32_t slotMask = 0;
    uint32_t deepLookups = 0;
    uint32_t memo = kNoEntry;                         // the entry the last lookup found
    uint32_t walkOffset = UINT32_MAX, walkEntry = 0;  // where the last nextSection stopped
};

// The bytes an index is made over: the text's bytes and length as they are now.
struct TextBytes {
    const uint8_t* bytes;
    uint32_t length;
};

// Frees the index's tables and empties it; unavailable stays as it was.
void clearIndex(SectionIndex& x);
// clearIndex, and frees the record itself (made with calloc); null does nothing.
void freeIndex(SectionIndex* x);

// Indexes the next line that opens with "[" from x.scanned on. False at the end of the text, and
// when memory ran out (unavailable is then set; what is indexed stays valid).
bool extendIndex(SectionIndex& x, const TextBytes& t);

// The entry of the first header named `name`, or kNoEntry when there is none. May set unavailable.
uint32_t lookupEntry(SectionIndex& x, const TextBytes& t, const uint8_t* name, uint32_t length);

// After a change of `removed` bytes at `at` into `inserted` bytes that made and unmade no line start:
// the entries after the change move with the text.
void moveIndexEntries(SectionIndex& x, uint32_t at, uint32_t removed, uint32_t inserted);
