/*
 * Short reads are answered from one block, refilled from the offset asked for whenever it lacks
 * part of the range, so reads moving forward through nearby offsets share one read of the file.
 */
#include "import/containers/read_ahead.h"

#include <cstdlib>
#include <cstring>

namespace {

uint32_t readThrough(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
    auto& ahead = *static_cast<ReadAhead*>(context);
    const DocumentFile& file = *ahead.file;
    if (count >= kReadAheadSize / 2 || !file.read)
        return file.read ? file.read(file.context, offset, buffer, count) : 0;
    if (!ahead.block) ahead.block = static_cast<uint8_t*>(std::malloc(kReadAheadSize));
    if (!ahead.block) return file.read(file.context, offset, buffer, count);
    // With 262144 bytes held from offset 0, a read of 100 at 262100 would end at 262200, so the
    // block is refilled from 262100.
    if (offset < ahead.start || offset + count > ahead.start + ahead.filled) {
        uint64_t rest = offset < file.size ? file.size - offset : 0;
        uint32_t wanted = rest < kReadAheadSize ? uint32_t(rest) : kReadAheadSize;
        ahead.start = offset;
        ahead.filled = wanted ? file.read(file.context, offset, ahead.block, wanted) : 0;
        // A count larger than asked for is taken as a failure: the emptied block makes this read
        // give 0 bytes.
        if (ahead.filled > wanted) ahead.filled = 0;
    }
    uint64_t from = offset - ahead.start;
    uint32_t available = from < ahead.filled ? ahead.filled - uint32_t(from) : 0;
    uint32_t n = available < count ? available : count;
    if (n) std::memcpy(buffer, ahead.block + from, n);
    return n;
}

}  // namespace

ReadAhead::~ReadAhead() { std::free(block); }

DocumentFile ReadAhead::view(const DocumentFile& underlying) {
    file = &underlying;
    DocumentFile ahead = underlying;
    ahead.read = readThrough;
    ahead.context = this;
    return ahead;
}
