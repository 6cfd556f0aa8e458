// Zip archives as books come in them: the end record, the central directory, the local headers, stored
// and deflated members and their data descriptors. Every offset, length and count is checked against
// the file before it is used, a member is never taken beyond the smaller of its declared size and what
// its data gives, and every member's CRC-32 is checked. Deflate is zlib's. ZIP64, encryption, archives
// spread over several disks and methods other than stored and deflated are refused.
// The archive's directory and its entry table are malloc'd by openZip and released by closeZip; a
// member read is a malloc'd block its caller releases with free.
#pragma once

#include <cstdint>

#include "import/loader.h"

// The largest member the loader takes from an archive, and the most all members of one document may
// inflate to together. A 32-bit process needs about three times the text's size while loading it.
constexpr uint32_t kMaxMemberSize = 256u << 20;

enum ZipStatus : uint8_t {
    ZipOk = 0,
    ZipNoDirectory,  // no end record where one must be: not a zip, or cut short
    ZipDamaged,      // a structure points outside the file or disagrees with another, or a stream is broken
    ZipBadCrc,       // a member's bytes do not give its CRC-32
    ZipUnsupported,  // ZIP64, encryption, several disks, or a method other than stored and deflated
    ZipTooLarge,     // a member declares more than the limit it is read with
    ZipNoMemory,
};

struct ZipEntry {
    const uint8_t* name;  // in the archive's directory block; not terminated
    uint32_t nameLength;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;         // declared size of the member's bytes
    uint32_t localOffset;  // of its local header
    uint16_t flags;
    uint16_t method;
};

struct ZipArchive {
    const DocumentFile* file = nullptr;
    uint8_t* directory = nullptr;  // the central directory's bytes
    ZipEntry* entries = nullptr;   // in directory order
    uint32_t count = 0;
    uint32_t directoryOffset = 0;  // where the members end
};

// True when the file starts with a local header's signature, the mark of a zip archive.
bool startsWithLocalHeader(const DocumentFile& file);

// Reads the end record and the central directory. The file must outlive the archive. On failure
// nothing stays allocated.
ZipStatus openZip(const DocumentFile& file, ZipArchive& zip);
void closeZip(ZipArchive& zip);

// A folder's entry: its name ends in "/".
bool isZipFolder(const ZipEntry& entry);

// The first entry whose name is exactly `name` (letter case counts), or -1.
int32_t findZipEntry(const ZipArchive& zip, const char* name, uint32_t length);

// What readZipEntry checks of entry `index` before it reads anything: the entry exists, is neither
// encrypted nor ZIP64, has a method the reader knows, and declares no more than `limit` bytes. The
// rest of a read depends on the archive's bytes alone, not on the limit.
ZipStatus checkZipEntry(const ZipArchive& zip, uint32_t index, uint32_t limit);

// The bytes of entry `index`, its CRC-32 checked; *bytes is malloc'd (at least one byte) and *size is
// its length. A member that declares more than `limit` bytes is refused before anything is inflated.
ZipStatus readZipEntry(const ZipArchive& zip, uint32_t index, uint32_t limit, uint8_t** bytes,
                       uint32_t* size);

// What reading members one after another keeps from one to the next: zlib's inflate state, the block
// of compressed bytes and the block a member is inflated into, each grown as a member needs it (never
// beyond the largest member read). Released with releaseZipReader.
struct ZipReader {
    void* stream = nullptr;  // zlib's z_stream, made at the first deflated member
    uint8_t* input = nullptr;
    uint32_t inputCapacity = 0;
    uint8_t* output = nullptr;
    uint32_t outputCapacity = 0;
    // For a reader of the bytes while they are inflated (another thread): the block is reserved
    // whole at the declared size before anything is inflated, so it never moves, and `progress` is
    // told the block and the bytes written so far after every piece. Their CRC-32 is checked only at
    // the end: the bytes are the member's only if the read then succeeds.
    bool wholeBlock = false;
    void (*progress)(void* context, const uint8_t* block, uint32_t written) = nullptr;
    void* progressContext = nullptr;
};

// readZipEntry with the reader's blocks: *bytes is in the reader's output block and stays valid until
// the next read with the reader or its release. Every check is readZipEntry's. Members may be read on
// several threads at once, each with a reader of its own, when the archive's file may be read from
// all of them; nothing else of the archive changes after openZip.
ZipStatus readZipMember(const ZipArchive& zip, uint32_t index, uint32_t limit, ZipReader& reader,
                        const uint8_t** bytes, uint32_t* size);
void releaseZipReader(ZipReader& reader);
