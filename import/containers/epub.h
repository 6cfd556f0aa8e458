// The two small XML documents of an EPUB book that say what to read: the container
// (META-INF/container.xml) names the package document, and the package's manifest and spine list the
// book's documents in reading order. Tags are scanned one at a time, with their attributes; nothing
// else of XML is needed. A spine is a malloc'd array its owner releases with releaseSpine; its hrefs
// point into the package's bytes.
#pragma once

#include <cstdint>

// The longest path inside an archive that a book may name.
constexpr uint32_t kMaxArchivePath = 1024;

// The path of the package document: the full-path of the container's first rootfile, read as an href
// from the archive's root is (entities and percent escapes decoded, "." and ".." taken out, leading "/"
// dropped), except that "#" and "?" are part of the name. False when there is none, or it is empty,
// names a folder, climbs above the root or is longer than pathSize - 1 bytes; `path` is zero-terminated.
bool findPackagePath(const uint8_t* container, uint32_t length, char* path, uint32_t pathSize,
                     uint32_t* pathLength);

struct EpubPart {
    const uint8_t* href;  // as written in the manifest, in the package's bytes
    uint32_t hrefLength;
    uint32_t item;  // the manifest item it names, below EpubSpine::itemCount: parts of one item share it
};

struct EpubSpine {
    EpubPart* parts = nullptr;
    uint32_t count = 0;
    uint32_t itemCount = 0;  // the manifest's items; a spine may name each of them many times
    // The navigation document's href, in the package's bytes: the item with the "nav" property, else
    // the NCX the spine's toc names, else any item of the NCX type; null when there is none.
    const uint8_t* tocHref = nullptr;
    uint32_t tocHrefLength = 0;
    bool tocIsNcx = false;
};

enum EpubStatus : uint8_t {
    EpubOk = 0,
    EpubNoSpine,      // no spine, or nothing in it to read
    EpubBrokenSpine,  // an itemref names no manifest item
    EpubNoMemory,
};

// The spine's documents in order: itemrefs marked linear="no" and items that are no (X)HTML (images,
// style sheets, fonts, scripts) are left out. The navigation document is found on the way.
EpubStatus readSpine(const uint8_t* package, uint32_t length, EpubSpine& spine);
void releaseSpine(EpubSpine& spine);

// The archive path of an href relative to the package document at `base`: entities and percent
// escapes decoded (%00 stays as written), the fragment dropped, "." and ".." taken out. False when it climbs
// above the archive's root, is empty, or does not fit pathSize - 1 bytes; `path` is zero-terminated.
bool resolveHref(const char* base, uint32_t baseLength, const uint8_t* href, uint32_t hrefLength, char* path,
                 uint32_t pathSize, uint32_t* pathLength);
