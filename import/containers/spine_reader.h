// The documents of a book's spine, read in order for the loading thread, which converts them one by
// one. Each document is a deflate stream of its own, so helper threads inflate the next ones side by
// side while the loading thread converts: they take the documents in order, at most a few ahead of the
// one it holds, and it reads ahead itself while the one it waits for is being inflated. They touch
// nothing but the reader's own blocks and the archive's file, which they read under a lock, each
// through a read-ahead block of its own; they are started when the reader opens and ended when it
// closes. What a document may cost is judged in the order of the spine, so that every outcome is the
// one of reading the documents one by one: the same with any number of helpers.
#pragma once

#include <cstdint>

#include "import/containers/epub.h"
#include "import/containers/zip.h"
#include "import/loader.h"

// A book's spine documents may inflate to kMaxMemberSize together. Each counts as the larger of what
// it gives and its compressed bytes, and as this size at the least, so that a spine naming one empty
// document a million times, or one of nothing but empty blocks, is refused as soon as one of many
// does, instead of being read a million times.
constexpr uint32_t kLeastPartCost = 1024;

// By default a reader starts one helper for each of the machine's other processors, at most three, and
// none for a spine whose documents declare less than kLeastPartCost each on average.
// setBookHelpers sets the number instead (0: the loading thread reads every document itself; at most
// three are started), for tests and benchmarks; kHelpersByProcessors goes back to the default.
constexpr uint32_t kHelpersByProcessors = 0xFFFFFFFF;
void setBookHelpers(uint32_t count);

struct SpineReader;

struct SpinePart {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

// A reader of `spine`, whose hrefs are relative to the package document at `packagePath`, in `zip`.
// `file` is the archive's file, which `zip` was opened from or a view of it; the three must outlive
// the reader. Null when memory runs out.
SpineReader* openSpineReader(const ZipArchive& zip, const DocumentFile& file, const char* packagePath,
                             uint32_t packagePathLength, const EpubSpine& spine);

// What the members the spine names say they hold together (each counted as often as it is named), at
// most kMaxMemberSize: a first guess at the book's text, never believed beyond that.
uint32_t declaredSpineSize(const SpineReader& reader);

// Spine document i, taken in order from 0 on: ZipOk and its bytes, valid until the next is taken or
// the reader closes, or why it cannot be read; after a failure nothing more is taken.
ZipStatus takeSpinePart(SpineReader& reader, uint32_t i, SpinePart& part);

// Ends the helpers and releases everything; null is allowed.
void closeSpineReader(SpineReader* reader);
