/*
 * Carries out the settings file operations on heap blocks. A save creates the temporary block,
 * appends to it with each write, then replaces the file with it or discards it; the file's own
 * bytes stay untouched until the replace. Fault flags in the record make individual steps fail.
 */
#include "settings/memory_file.h"

#include <cstdlib>
#include <cstring>

namespace {

MemoryFile& fileOf(void* context) { return *static_cast<MemoryFile*>(context); }

FileOpenResult openForReading(void* context, uint64_t* size) {
    MemoryFile& f = fileOf(context);
    if (!f.exists) return kFileMissing;
    if (f.openFails) return kFileUnreadable;
    *size = f.length;
    return kFileOpened;
}

bool readAll(void* context, uint8_t* buffer, uint32_t length) {
    MemoryFile& f = fileOf(context);
    if (f.readFails || length > f.length) return false;
    if (length) memcpy(buffer, f.bytes, length);
    return true;
}

void closeReading(void*) {}

void discardTemporary(void* context) {
    MemoryFile& f = fileOf(context);
    free(f.temporary);
    f.temporary = nullptr;
    f.temporaryLength = 0;
    f.temporaryExists = false;
}

bool createTemporary(void* context) {
    discardTemporary(context);  // a temporary file left over is truncated
    fileOf(context).temporaryExists = true;
    return true;
}

bool writeTemporary(void* context, const uint8_t* bytes, uint32_t length) {
    MemoryFile& f = fileOf(context);
    if (!f.temporaryExists || length > UINT32_MAX - f.temporaryLength) return false;
    // Halved per call, rounding down: 5 bytes leave 2 in the temporary block, and the call still
    // returns false.
    if (f.failWriteHalfway) length /= 2;
    uint32_t total = f.temporaryLength + length;
    // A realloc to size 0 may return null, which would read as a failure.
    void* p = realloc(f.temporary, total ? total : 1);
    if (!p) return false;
    f.temporary = static_cast<uint8_t*>(p);
    if (length) memcpy(f.temporary + f.temporaryLength, bytes, length);
    f.temporaryLength = total;
    return !f.failWriteHalfway;
}

bool replaceWithTemporary(void* context) {
    MemoryFile& f = fileOf(context);
    if (!f.temporaryExists || f.replaceFails || f.failWriteHalfway) return false;
    free(f.bytes);
    f.bytes = f.temporary;
    f.length = f.temporaryLength;
    f.exists = true;
    // The block now belongs to the file; with this pointer kept, a later discard would free the
    // file's bytes.
    f.temporary = nullptr;
    f.temporaryLength = 0;
    f.temporaryExists = false;
    ++f.saves;
    return true;
}

}  // namespace

bool setMemoryFile(MemoryFile& file, const void* bytes, uint32_t length) {
    void* p = malloc(length ? length : 1);
    if (!p) return false;
    // Copied before the old block is freed, so bytes may point into the file's current contents,
    // and a failed allocation leaves the file unchanged.
    if (length) memcpy(p, bytes, length);
    free(file.bytes);
    file.bytes = static_cast<uint8_t*>(p);
    file.length = length;
    file.exists = true;
    return true;
}

void releaseMemoryFile(MemoryFile& file) {
    free(file.bytes);
    free(file.temporary);
    file.bytes = file.temporary = nullptr;
    file.length = file.temporaryLength = 0;
    // The fault flags and the save count are left as they were.
    file.exists = file.temporaryExists = false;
}

SettingsFileIo memoryFileIo(MemoryFile* file) {
    return {file,           openForReading,       readAll,         closeReading, createTemporary,
            writeTemporary, replaceWithTemporary, discardTemporary};
}
