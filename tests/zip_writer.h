// Zip archives made in memory for the tests of both trees: stored or deflated members (zlib, raw
// deflate), with or without data descriptors, and the offsets of every structure, so that a test can
// damage exactly the field it is about. Also the bomb: a deflate stream of one repeated word, made by
// repeating one self-contained block, that inflates to far more than it takes.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct ZipMemberToWrite {
    std::string name;
    std::string bytes;
    bool deflate = true;
    bool descriptor = false;          // sizes and CRC after the data, the local header's zeroed
    bool descriptorSignature = true;  // the descriptor's optional signature
};

struct ZipImage {
    std::string bytes;
    std::vector<uint32_t> localOffsets;    // each member's local header
    std::vector<uint32_t> centralOffsets;  // each member's directory entry
    uint32_t directoryOffset = 0;
    uint32_t endOffset = 0;  // the end record
};

inline void zipPut16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}
inline void zipPut32(std::string& s, uint32_t v) {
    zipPut16(s, v & 0xFFFF);
    zipPut16(s, v >> 16);
}
inline void zipSet16(std::string& s, uint32_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8 & 0xFF);
}
inline void zipSet32(std::string& s, uint32_t at, uint32_t v) {
    zipSet16(s, at, v & 0xFFFF);
    zipSet16(s, at + 2, v >> 16);
}
inline uint32_t zipGet32(const std::string& s, uint32_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

// Raw deflate (no zlib header), as zip members hold it.
inline std::string rawDeflate(const std::string& bytes, int level = 9, int flush = Z_FINISH) {
    z_stream z = {};
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(bytes.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    deflate(&z, flush);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline uint32_t crcOf(const std::string& bytes) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

// One member whose data (already compressed when method is 8) and directory fields are given.
struct ZipRawMember {
    std::string name;
    std::string data;
    uint16_t method = 8;
    uint32_t crc = 0, size = 0;
    bool descriptor = false, descriptorSignature = true;
};

inline ZipImage makeRawZip(const std::vector<ZipRawMember>& members) {
    ZipImage image;
    std::string directory;
    for (const ZipRawMember& m : members) {
        image.localOffsets.push_back(uint32_t(image.bytes.size()));
        std::string& s = image.bytes;
        uint16_t flags = m.descriptor ? 8 : 0;
        zipPut32(s, 0x04034B50);
        zipPut16(s, 20);
        zipPut16(s, flags);
        zipPut16(s, m.method);
        zipPut32(s, 0);  // time and date
        zipPut32(s, m.descriptor ? 0 : m.crc);
        zipPut32(s, m.descriptor ? 0 : uint32_t(m.data.size()));
        zipPut32(s, m.descriptor ? 0 : m.size);
        zipPut16(s, uint32_t(m.name.size()));
        zipPut16(s, 0);
        s += m.name;
        s += m.data;
        if (m.descriptor) {
            if (m.descriptorSignature) zipPut32(s, 0x08074B50);
            zipPut32(s, m.crc);
            zipPut32(s, uint32_t(m.data.size()));
            zipPut32(s, m.size);
        }
        std::string& d = directory;
        zipPut32(d, 0x02014B50);
        zipPut16(d, 20);
        zipPut16(d, 20);
        zipPut16(d, flags);
        zipPut16(d, m.method);
        zipPut32(d, 0);
        zipPut32(d, m.crc);
        zipPut32(d, uint32_t(m.data.size()));
        zipPut32(d, m.size);
        zipPut16(d, uint32_t(m.name.size()));
        zipPut16(d, 0);  // extra
        zipPut16(d, 0);  // comment
        zipPut16(d, 0);  // disk
        zipPut16(d, 0);  // internal attributes
        zipPut32(d, 0);  // external attributes
        zipPut32(d, image.localOffsets.back());
        d += m.name;
    }
    image.directoryOffset = uint32_t(image.bytes.size());
    uint32_t at = image.directoryOffset;
    for (size_t i = 0; i < members.size(); ++i) {
        image.centralOffsets.push_back(at);
        at += 46 + uint32_t(members[i].name.size());
    }
    image.bytes += directory;
    image.endOffset = uint32_t(image.bytes.size());
    std::string& s = image.bytes;
    zipPut32(s, 0x06054B50);
    zipPut16(s, 0);
    zipPut16(s, 0);
    zipPut16(s, uint32_t(members.size()));
    zipPut16(s, uint32_t(members.size()));
    zipPut32(s, uint32_t(directory.size()));
    zipPut32(s, image.directoryOffset);
    zipPut16(s, 0);
    return image;
}

inline ZipImage makeZip(const std::vector<ZipMemberToWrite>& members) {
    std::vector<ZipRawMember> raw;
    for (const ZipMemberToWrite& m : members) {
        ZipRawMember r;
        r.name = m.name;
        r.method = m.deflate ? 8 : 0;
        r.data = m.deflate ? rawDeflate(m.bytes) : m.bytes;
        r.crc = crcOf(m.bytes);
        r.size = uint32_t(m.bytes.size());
        r.descriptor = m.descriptor;
        r.descriptorSignature = m.descriptorSignature;
        raw.push_back(r);
    }
    return makeRawZip(raw);
}

// A deflate stream that inflates to `mebibytes` MiB of one word repeated, and the CRC-32 and size of
// what it gives. Each mebibyte is one self-contained block (a full flush resets the dictionary), so the
// blocks can simply follow one another. A word of four bytes comes near deflate's largest ratio.
struct Bomb {
    std::string stream;
    uint32_t crc = 0;
    uint64_t size = 0;
};

inline Bomb makeBomb(const std::string& word, uint32_t mebibytes) {
    std::string chunk;
    while (chunk.size() + word.size() <= (1u << 20)) chunk += word;
    chunk.resize(1u << 20, ' ');
    std::string piece = rawDeflate(chunk, 9, Z_FULL_FLUSH);
    Bomb bomb;
    bomb.stream.reserve(piece.size() * mebibytes + 16);
    uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()));
    uLong crc = 0;
    for (uint32_t i = 0; i < mebibytes; ++i) {
        bomb.stream += piece;
        crc = crc32_combine(crc, chunkCrc, z_off_t(chunk.size()));
    }
    bomb.stream += std::string("\x03\x00", 2);  // a final empty fixed block
    bomb.crc = uint32_t(crc);
    bomb.size = uint64_t(chunk.size()) * mebibytes;
    return bomb;
}
