// A file read through a block read ahead of the reads: an archive's members follow one another in the
// file, and each of a book's chapters would otherwise cost two reads of the file (its local header,
// its data). It gives exactly the bytes the file gives. One ReadAhead serves one thread.
#pragma once

#include <cstdint>

#include "import/loader.h"

// The size of the block; a read of half the block or more goes to the file directly.
constexpr uint32_t kReadAheadSize = 256u << 10;

struct ReadAhead {
    const DocumentFile* file = nullptr;
    uint8_t* block = nullptr;  // malloc'd at the first short read
    uint64_t start = 0;        // the file offset of the block's first byte
    uint32_t filled = 0;       // bytes of the block read from the file
    ReadAhead() = default;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead();

    // The DocumentFile that reads `underlying` through this block; both must outlive it.
    DocumentFile view(const DocumentFile& underlying);
};
