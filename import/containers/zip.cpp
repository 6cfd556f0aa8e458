#include "import/containers/zip.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "base/little_endian.h"

namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;    // "PK\3\4"
constexpr uint32_t kCentralSignature = 0x02014B50;  // "PK\1\2"
constexpr uint32_t kEndSignature = 0x06054B50;      // "PK\5\6"
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;
constexpr uint32_t kEndSize = 22;
constexpr uint32_t kZip64LocatorSize = 20;
constexpr uint32_t kCentralSize = 46;
constexpr uint32_t kLocalSize = 30;
constexpr uint32_t kLongestComment = 65535;

constexpr uint16_t kFlagEncrypted = 1 << 0;
constexpr uint16_t kFlagDescriptor = 1 << 3;
constexpr uint16_t kFlagStrongEncryption = 1 << 6;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

// The compressed bytes are fed to inflate in pieces of this size.
constexpr uint32_t kInputPiece = 256u << 10;
// The first guess at a member's size when its declared size is more than its data plausibly gives.
constexpr uint32_t kFirstGuessFactor = 4;
constexpr uint32_t kFirstGuessExtra = 64u << 10;

// Exactly `count` bytes from `offset`, or false.
bool readExact(const DocumentFile& file, uint64_t offset, uint8_t* buffer, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        if (!file.read) return false;
        uint32_t got = file.read(file.context, offset + done, buffer + done, count - done);
        if (got == 0 || got > count - done) return false;
        done += got;
    }
    return true;
}

struct EndRecord {
    uint64_t at = 0;  // offset of the record in the file
    uint32_t count = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;
};

// The end record is the last thing in the file but for its comment: looked for backwards over the
// file's last 22 + 65535 bytes.
ZipStatus findEndRecord(const DocumentFile& file, EndRecord& end) {
    if (file.size < kEndSize) return ZipNoDirectory;
    uint64_t tailSize = file.size < kEndSize + kLongestComment ? file.size : kEndSize + kLongestComment;
    uint64_t tailStart = file.size - tailSize;
    auto* tail = static_cast<uint8_t*>(std::malloc(size_t(tailSize)));
    if (!tail) return ZipNoMemory;
    if (!readExact(file, tailStart, tail, uint32_t(tailSize))) {
        std::free(tail);
        return ZipNoDirectory;
    }
    ZipStatus status = ZipNoDirectory;
    for (uint64_t i = tailSize - kEndSize + 1; i-- > 0;) {
        const uint8_t* p = tail + i;
        if (get32(p) != kEndSignature) continue;
        // Its comment must lie inside the file.
        if (i + kEndSize + get16(p + 20) > tailSize) continue;
        uint32_t disk = get16(p + 4), directoryDisk = get16(p + 6), onDisk = get16(p + 8),
                 total = get16(p + 10);
        end.at = tailStart + i;
        end.count = total;
        end.directorySize = get32(p + 12);
        end.directoryOffset = get32(p + 16);
        bool zip64 = total == 0xFFFF || onDisk == 0xFFFF || end.directorySize == 0xFFFFFFFF ||
                     end.directoryOffset == 0xFFFFFFFF ||
                     (i >= kZip64LocatorSize && get32(p - kZip64LocatorSize) == kZip64LocatorSignature);
        if (zip64 || disk != 0 || directoryDisk != 0 || onDisk != total) {
            status = ZipUnsupported;
        } else if (uint64_t(end.directoryOffset) + end.directorySize > end.at) {
            status = ZipDamaged;  // the directory must lie between the members and the end record
        } else {
            status = ZipOk;
        }
        break;
    }
    std::free(tail);
    return status;
}

// Takes the directory apart into entries, each one checked to lie wholly inside it.
ZipStatus parseDirectory(ZipArchive& zip, uint32_t size) {
    if (zip.count > size / kCentralSize) return ZipDamaged;
    zip.entries = static_cast<ZipEntry*>(std::malloc(zip.count ? zip.count * sizeof(ZipEntry) : 1));
    if (!zip.entries) return ZipNoMemory;
    uint32_t at = 0;
    for (uint32_t i = 0; i < zip.count; ++i) {
        if (size - at < kCentralSize) return ZipDamaged;
        const uint8_t* p = zip.directory + at;
        if (get32(p) != kCentralSignature) return ZipDamaged;
        uint32_t nameLength = get16(p + 28), extraLength = get16(p + 30), commentLength = get16(p + 32);
        uint64_t entrySize = uint64_t(kCentralSize) + nameLength + extraLength + commentLength;
        if (entrySize > size - at) return ZipDamaged;
        ZipEntry& e = zip.entries[i];
        e.flags = uint16_t(get16(p + 8));
        e.method = uint16_t(get16(p + 10));
        e.crc = get32(p + 16);
        e.compressedSize = get32(p + 20);
        e.size = get32(p + 24);
        e.localOffset = get32(p + 42);
        e.name = p + kCentralSize;
        e.nameLength = nameLength;
        // Only the entry's own disk number is kept as a sign of trouble: it is checked when read.
        if (get16(p + 34) != 0) e.method = 0xFFFF;
        at += uint32_t(entrySize);
    }
    return at == size ? ZipOk : ZipDamaged;
}

// Where the entry's data starts, after its local header checked against the directory.
ZipStatus locateData(const ZipArchive& zip, const ZipEntry& e, uint64_t& dataStart) {
    uint8_t local[kLocalSize];
    if (uint64_t(e.localOffset) + kLocalSize > zip.directoryOffset) return ZipDamaged;
    if (!readExact(*zip.file, e.localOffset, local, kLocalSize)) return ZipDamaged;
    if (get32(local) != kLocalSignature) return ZipDamaged;
    if (get16(local + 8) != e.method) return ZipDamaged;
    if (!(e.flags & kFlagDescriptor) &&
        (get32(local + 14) != e.crc || get32(local + 18) != e.compressedSize || get32(local + 22) != e.size))
        return ZipDamaged;
    dataStart = uint64_t(e.localOffset) + kLocalSize + get16(local + 26) + get16(local + 28);
    if (dataStart + e.compressedSize > zip.directoryOffset) return ZipDamaged;
    return ZipOk;
}

// The data descriptor after the data must repeat what the directory says; its signature is optional.
ZipStatus checkDescriptor(const ZipArchive& zip, const ZipEntry& e, uint64_t dataEnd) {
    uint8_t d[16];
    uint64_t room = zip.directoryOffset - dataEnd;
    uint32_t n = room < sizeof d ? uint32_t(room) : uint32_t(sizeof d);
    if (n < 12 || !readExact(*zip.file, dataEnd, d, n)) return ZipDamaged;
    auto matches = [&e](const uint8_t* p) {
        return get32(p) == e.crc && get32(p + 4) == e.compressedSize && get32(p + 8) == e.size;
    };
    if (n == 16 && get32(d) == kDescriptorSignature && matches(d + 4)) return ZipOk;
    return matches(d) ? ZipOk : ZipDamaged;
}

// The block a member is inflated into: `capacity` bytes allocated (a reader's block may be larger
// than the member), of which inflate may fill at most `most`, the member's declared size.
struct Growing {
    uint8_t*& data;
    uint32_t& capacity;
    uint32_t most;
    uint32_t room() const { return capacity < most ? capacity : most; }
    // A block of at least `wanted` bytes, its contents not kept.
    bool reserve(uint32_t wanted) {
        if (data && capacity >= wanted) return true;
        std::free(data);
        capacity = 0;
        data = static_cast<uint8_t*>(std::malloc(wanted ? wanted : 1));
        if (!data) return false;
        capacity = wanted;
        return true;
    }
    // Twice the room, never beyond `most`; the bytes written are kept.
    bool grow() {
        uint64_t wanted = uint64_t(capacity) * 2;
        if (wanted > most) wanted = most;
        if (wanted <= capacity) return false;
        void* bigger = std::realloc(data, size_t(wanted));
        if (!bigger) return false;
        data = static_cast<uint8_t*>(bigger);
        capacity = uint32_t(wanted);
        return true;
    }
};

// The inflate state of a reader, made at its first deflated member and reset for every one after.
z_stream* readyStream(ZipReader& reader) {
    auto* stream = static_cast<z_stream*>(reader.stream);
    if (stream) return inflateReset(stream) == Z_OK ? stream : nullptr;
    stream = static_cast<z_stream*>(std::calloc(1, sizeof(z_stream)));
    if (!stream) return nullptr;
    if (inflateInit2(stream, -MAX_WBITS) != Z_OK) {
        std::free(stream);
        return nullptr;
    }
    reader.stream = stream;
    return stream;
}

// Inflates the member into `out` and its CRC-32 into `crc`, each piece of output as it is written.
ZipStatus inflateMember(const ZipArchive& zip, const ZipEntry& e, uint64_t dataStart, ZipReader& reader,
                        Growing& out, uint32_t& length, uint32_t& crc) {
    // A small member needs no more than its own size: a block of the full piece would be mapped and
    // unmapped afresh for every chapter of a book.
    uint32_t pieceSize = e.compressedSize < kInputPiece ? e.compressedSize + 1 : kInputPiece;
    Growing piece = {reader.input, reader.inputCapacity, pieceSize};
    if (!piece.reserve(pieceSize)) return ZipNoMemory;
    z_stream* stream = readyStream(reader);
    if (!stream) return ZipNoMemory;
    // A member that failed leaves input behind; none of it is this member's.
    stream->next_in = nullptr;
    stream->avail_in = 0;
    ZipStatus status = ZipOk;
    uint32_t consumed = 0;  // compressed bytes handed to inflate
    length = 0;
    crc = 0;
    for (;;) {
        if (stream->avail_in == 0 && consumed < e.compressedSize) {
            uint32_t n = e.compressedSize - consumed < pieceSize ? e.compressedSize - consumed : pieceSize;
            if (!readExact(*zip.file, dataStart + consumed, reader.input, n)) {
                status = ZipDamaged;
                break;
            }
            consumed += n;
            stream->next_in = reader.input;
            stream->avail_in = n;
        }
        // Once the declared size is reached, inflate gets one spare byte: the stream must end without
        // writing it.
        bool probing = false;
        if (length == out.room()) {
            if (out.room() == out.most) {
                probing = true;
            } else if (!out.grow()) {
                status = ZipNoMemory;
                break;
            }
        }
        uint8_t spare;
        uint32_t room = probing ? 1 : out.room() - length;
        stream->next_out = probing ? &spare : out.data + length;
        stream->avail_out = room;
        uInt availIn = stream->avail_in;
        // Z_FINISH: a member that ends within this output needs no sliding window, so none is kept up;
        // one that does not goes on as without it, but for Z_BUF_ERROR after some progress.
        int result = inflate(stream, Z_FINISH);
        if (probing && stream->avail_out == 0) {
            status = ZipDamaged;  // more bytes than the directory declares
            break;
        }
        if (!probing) {
            crc = uint32_t(crc32(crc, out.data + length, room - stream->avail_out));
            length += room - stream->avail_out;
            if (reader.progress) reader.progress(reader.progressContext, out.data, length);
        }
        if (result == Z_STREAM_END) break;
        if (result == Z_MEM_ERROR) {
            status = ZipNoMemory;
            break;
        }
        // Without input left, inflate that stops short of filling the output, or makes no progress at
        // all, has a stream cut off before its end.
        bool stalled = result == Z_BUF_ERROR && stream->avail_in == availIn && stream->avail_out == room;
        bool starved = stream->avail_in == 0 && consumed == e.compressedSize;
        if ((result != Z_OK && result != Z_BUF_ERROR) || (starved && (stream->avail_out != 0 || stalled))) {
            status = ZipDamaged;
            break;
        }
    }
    if (status == ZipOk && length != e.size) status = ZipDamaged;
    return status;
}

}  // namespace

bool startsWithLocalHeader(const DocumentFile& file) {
    uint8_t head[4];
    return file.size >= 4 && readExact(file, 0, head, 4) && get32(head) == kLocalSignature;
}

ZipStatus openZip(const DocumentFile& file, ZipArchive& zip) {
    zip = ZipArchive();
    EndRecord end;
    ZipStatus status = findEndRecord(file, end);
    if (status != ZipOk) return status;
    zip.file = &file;
    zip.count = end.count;
    zip.directoryOffset = end.directoryOffset;
    zip.directory = static_cast<uint8_t*>(std::malloc(end.directorySize ? end.directorySize : 1));
    if (!zip.directory) {
        closeZip(zip);
        return ZipNoMemory;
    }
    status = readExact(file, end.directoryOffset, zip.directory, end.directorySize) ? ZipOk : ZipDamaged;
    if (status == ZipOk) status = parseDirectory(zip, end.directorySize);
    if (status != ZipOk) closeZip(zip);
    return status;
}

void closeZip(ZipArchive& zip) {
    std::free(zip.directory);
    std::free(zip.entries);
    zip = ZipArchive();
}

bool isZipFolder(const ZipEntry& entry) {
    return entry.nameLength && entry.name[entry.nameLength - 1] == '/';
}

int32_t findZipEntry(const ZipArchive& zip, const char* name, uint32_t length) {
    for (uint32_t i = 0; i < zip.count; ++i) {
        const ZipEntry& e = zip.entries[i];
        if (e.nameLength == length && std::memcmp(e.name, name, length) == 0) return int32_t(i);
    }
    return -1;
}

ZipStatus checkZipEntry(const ZipArchive& zip, uint32_t index, uint32_t limit) {
    if (index >= zip.count) return ZipDamaged;
    const ZipEntry& e = zip.entries[index];
    if (e.flags & (kFlagEncrypted | kFlagStrongEncryption)) return ZipUnsupported;
    if (e.method != kMethodStored && e.method != kMethodDeflated) return ZipUnsupported;
    if (e.size == 0xFFFFFFFF || e.compressedSize == 0xFFFFFFFF || e.localOffset == 0xFFFFFFFF)
        return ZipUnsupported;
    if (e.size > limit) return ZipTooLarge;
    if (e.method == kMethodStored && e.compressedSize != e.size) return ZipDamaged;
    return ZipOk;
}

ZipStatus readZipMember(const ZipArchive& zip, uint32_t index, uint32_t limit, ZipReader& reader,
                        const uint8_t** bytes, uint32_t* size) {
    *bytes = nullptr;
    *size = 0;
    ZipStatus status = checkZipEntry(zip, index, limit);
    if (status != ZipOk) return status;
    const ZipEntry& e = zip.entries[index];
    uint64_t dataStart = 0;
    status = locateData(zip, e, dataStart);
    if (status == ZipOk && (e.flags & kFlagDescriptor))
        status = checkDescriptor(zip, e, dataStart + e.compressedSize);
    if (status != ZipOk) return status;

    // The block starts no larger than the compressed data can plausibly give and grows as the data
    // proves itself, so a header that lies about the size costs no memory.
    Growing out = {reader.output, reader.outputCapacity, e.size};
    uint64_t guess = uint64_t(e.compressedSize) * kFirstGuessFactor + kFirstGuessExtra;
    bool whole = e.method == kMethodStored || guess > e.size || reader.wholeBlock;
    if (!out.reserve(whole ? e.size : uint32_t(guess))) return ZipNoMemory;
    uint32_t length = 0, crc = 0;
    if (e.method == kMethodStored) {
        status = readExact(*zip.file, dataStart, out.data, e.size) ? ZipOk : ZipDamaged;
        length = e.size;
        if (status == ZipOk && reader.progress) reader.progress(reader.progressContext, out.data, length);
        if (status == ZipOk) crc = uint32_t(crc32(0, out.data, length));
    } else {
        status = inflateMember(zip, e, dataStart, reader, out, length, crc);
    }
    if (status == ZipOk && crc != e.crc) status = ZipBadCrc;
    if (status != ZipOk) return status;
    *bytes = out.data;
    *size = length;
    return ZipOk;
}

void releaseZipReader(ZipReader& reader) {
    if (reader.stream) inflateEnd(static_cast<z_stream*>(reader.stream));
    std::free(reader.stream);
    std::free(reader.input);
    std::free(reader.output);
    reader = ZipReader();
}

ZipStatus readZipEntry(const ZipArchive& zip, uint32_t index, uint32_t limit, uint8_t** bytes,
                       uint32_t* size) {
    ZipReader reader;
    const uint8_t* member = nullptr;
    ZipStatus status = readZipMember(zip, index, limit, reader, &member, size);
    // The member's block is the caller's now.
    *bytes = status == ZipOk ? reader.output : nullptr;
    if (status == ZipOk) reader.output = nullptr;
    releaseZipReader(reader);
    return status;
}
