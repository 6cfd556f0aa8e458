// The zip reader over any bytes taken as an archive file: the end record and the directory, then every
// member read with a small limit. Nothing may be read outside the input, a member that reads is never
// longer than its declared size or the limit and its CRC-32 holds, and every failure leaves nothing
// allocated; one reader kept over all the members reads each as it reads alone.
#include <zlib.h>

#include <cstring>

#include "fuzz/fuzz_support.h"
#include "import/containers/zip.h"

namespace {

constexpr uint32_t kFuzzLimit = 1u << 20;
constexpr uint32_t kMembersRead = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    uint8_t* bytes = exactCopy(data, size);
    MemoryDocument memory{bytes, size};
    DocumentFile file = memoryDocumentFile(memory);
    ZipArchive zip;
    ZipStatus status = openZip(file, zip);
    if (status != ZipOk) {
        FUZZ_CHECK(zip.entries == nullptr && zip.directory == nullptr && zip.count == 0);
    } else {
        for (uint32_t i = 0; i < zip.count; ++i) {
            const ZipEntry& e = zip.entries[i];
            FUZZ_CHECK(e.name >= zip.directory);
            touchAll(e.name, e.nameLength);
        }
        ZipReader reader;
        for (uint32_t i = 0; i < zip.count && i < kMembersRead; ++i) {
            uint8_t* member = nullptr;
            uint32_t length = 0;
            ZipStatus read = readZipEntry(zip, i, kFuzzLimit, &member, &length);
            if (read == ZipOk) {
                FUZZ_CHECK(member != nullptr);
                FUZZ_CHECK(length == zip.entries[i].size && length <= kFuzzLimit);
                FUZZ_CHECK(uint32_t(crc32(0, member, length)) == zip.entries[i].crc);
                touchAll(member, length);
            } else {
                FUZZ_CHECK(member == nullptr && length == 0);
            }
            // One reader kept over every member, whatever the one before it did, reads each as it reads
            // alone.
            const uint8_t* kept = nullptr;
            uint32_t keptLength = 0;
            FUZZ_CHECK(readZipMember(zip, i, kFuzzLimit, reader, &kept, &keptLength) == read);
            FUZZ_CHECK(keptLength == length);
            FUZZ_CHECK(read == ZipOk ? std::memcmp(kept, member, length) == 0 : kept == nullptr);
            std::free(member);
        }
        releaseZipReader(reader);
        closeZip(zip);
    }
    std::free(bytes);
    return 0;
}
