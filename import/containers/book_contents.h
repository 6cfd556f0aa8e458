// A book's contents from its navigation: the EPUB 3 navigation document (its nav of type "toc") or,
// without one, the EPUB 2 NCX. Each entry's target (a spine document, and an element of it when the
// href has a #fragment) becomes a text position as the book's documents are converted: the start of
// the document's text, or where the element with that id is. The targets live while the book loads,
// in a record of the loader's; the contents it fills is the loader's Contents. Memory is malloc'd and
// released by releaseBookTargets.
#pragma once

#include <cstdint>

#include "import/containers/epub.h"
#include "import/containers/zip.h"
#include "import/contents.h"

struct BookTarget {
    uint32_t part = 0;                          // spine index; UINT32_MAX: the target names no spine document
    uint32_t fragment = 0, fragmentLength = 0;  // in BookTargets::text; length 0: no fragment
    uint32_t label = 0, labelLength = 0;        // in BookTargets::text, UTF-8
    uint8_t level = 1;
    uint32_t anchor = UINT32_MAX;  // raw offset of the element with the fragment's id, once met
    bool met = false;              // the fragment's id was found in the document's bytes
};

struct BookTargets {
    BookTarget* targets = nullptr;
    uint32_t count = 0, capacity = 0;
    char* text = nullptr;  // labels and fragments
    uint32_t textLength = 0, textCapacity = 0;
    uint32_t* partStart = nullptr;  // raw offset where each spine document's text begins
    uint32_t partCount = 0;
    uint32_t* order = nullptr;  // the targets with fragments, by spine document
    uint32_t orderCount = 0;
    uint32_t* partFirst = nullptr;  // order[partFirst[p] .. partFirst[p + 1]) are document p's
    uint32_t currentPart = UINT32_MAX;
};

// Reads the book's navigation (the one the spine names, relative to the package's path) from the archive
// into `targets`, and points contents.book at them; false when the book has none, it cannot be read
// or none of its targets is a spine document (the contents then come from the documents' headings,
// which are not gathered while contents.book is set).
bool readBookTargets(const ZipArchive& zip, const char* packagePath, uint32_t packagePathLength,
                     const EpubSpine& spine, BookTargets& targets, Contents& contents);

// The parsing alone, for a navigation document at tocPath (ncx: an NCX; else XHTML with a nav).
bool parseBookTargets(const uint8_t* toc, uint32_t length, bool ncx, const char* tocPath,
                      uint32_t tocPathLength, const char* packagePath, uint32_t packagePathLength,
                      const EpubSpine& spine, BookTargets& targets);

// Spine document `part`, of `size` bytes, begins at raw offset `offset`; the ids its targets name are
// looked for in its bytes.
void beginBookPart(Contents& contents, uint32_t part, uint32_t offset, const uint8_t* bytes, uint32_t size);

// After the last document: the targets become the contents' entries in the navigation's order (in
// place of the headings gathered meanwhile), when any of them could be placed, each moved past the
// empty lines and indents at its place in the raw `text`; contents.book is reset.
void finishBookContents(Contents& contents, const uint8_t* text, uint32_t length);

void releaseBookTargets(BookTargets& targets);
