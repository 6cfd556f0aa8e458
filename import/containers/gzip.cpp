/*
 * Inflates a gzip file whole into one malloc'd block, reading the input in pieces through the
 * file's read callback. inflateGzip guesses a first block size, lets grow enlarge it as the text
 * fills it, and sends one member after another through the same zlib stream. Inflation owns that
 * stream and both buffers, so an early return releases them. The block may reach one byte past the
 * limit, which is how a text that is too long shows itself.
 */
#include "import/containers/gzip.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kMagic[] = {0x1F, 0x8B, 8};
constexpr uint32_t kInputPiece = 256u << 10;
// The first block is a guess from the compressed size, grown by half while the text goes on.
constexpr uint32_t kFirstGuessFactor = 4;
constexpr uint32_t kFirstGuessExtra = 64u << 10;
constexpr int kGzipWindow = 15 + 16;  // zlib: the largest window, a gzip wrapper

struct Inflation {
    z_stream z = {};
    bool started = false;
    uint8_t* input = nullptr;
    uint8_t* output = nullptr;
    // inflateEnd may only follow a successful inflateInit2, which `started` records.
    ~Inflation() {
        if (started) inflateEnd(&z);
        std::free(input);
        std::free(output);
    }
};

uint32_t readSome(const DocumentFile& file, uint64_t offset, uint8_t* buffer, uint32_t count) {
    return file.read ? file.read(file.context, offset, buffer, count) : 0;
}

// Makes room for more output, by half again, never beyond the limit (and one byte to see past it).
bool grow(Inflation& f, uint32_t& capacity, uint32_t limit) {
    uint64_t wanted = uint64_t(capacity) + capacity / 2 + kFirstGuessExtra;
    if (wanted > uint64_t(limit) + 1) wanted = uint64_t(limit) + 1;
    // False at the limit as well as on a failed realloc; the caller tells them apart by whether
    // more than the limit was written.
    if (wanted <= capacity) return false;
    auto* more = static_cast<uint8_t*>(std::realloc(f.output, size_t(wanted)));
    if (!more) return false;
    f.output = more;
    capacity = uint32_t(wanted);
    return true;
}

}  // namespace

bool startsWithGzip(const DocumentFile& file) {
    uint8_t head[sizeof kMagic] = {};
    return file.size >= 18 && readSome(file, 0, head, sizeof head) == sizeof head &&
           std::memcmp(head, kMagic, sizeof kMagic) == 0;
}

ZipStatus inflateGzip(const DocumentFile& file, uint32_t limit, uint8_t** bytes, uint32_t* size) {
    *bytes = nullptr;
    *size = 0;
    Inflation f;
    // A file of 100 KB starts with a block of 464 KB. The sum is made in 64 bits and capped before
    // it is narrowed.
    uint64_t guess = file.size * kFirstGuessFactor + kFirstGuessExtra;
    auto capacity = uint32_t(guess > uint64_t(limit) + 1 ? uint64_t(limit) + 1 : guess);
    f.input = static_cast<uint8_t*>(std::malloc(kInputPiece));
    f.output = static_cast<uint8_t*>(std::malloc(capacity));
    if (!f.input || !f.output) return ZipNoMemory;
    if (inflateInit2(&f.z, kGzipWindow) != Z_OK) return ZipNoMemory;
    f.started = true;
    uint64_t offset = 0;
    uint32_t written = 0;
    bool ended = false;  // the last member read came to its end
    for (;;) {
        if (f.z.avail_in == 0) {
            // Input that runs out here leaves a member unfinished, which ends as ZipDamaged.
            if (offset >= file.size) break;
            uint64_t left = file.size - offset;
            uint32_t n = readSome(file, offset, f.input, left < kInputPiece ? uint32_t(left) : kInputPiece);
            if (n == 0) break;
            offset += n;
            f.z.next_in = f.input;
            f.z.avail_in = n;
        }
        if (written == capacity && !grow(f, capacity, limit))
            return written > limit ? ZipTooLarge : ZipNoMemory;
        f.z.next_out = f.output + written;
        f.z.avail_out = capacity - written;
        int result = inflate(&f.z, Z_NO_FLUSH);
        written = capacity - f.z.avail_out;
        if (written > limit) return ZipTooLarge;
        if (result == Z_STREAM_END) {
            ended = true;
            // Another member may follow; anything else after the end is no part of the text.
            if (f.z.avail_in == 0 && offset < file.size) {
                uint64_t left = file.size - offset;
                uint32_t n =
                    readSome(file, offset, f.input, left < kInputPiece ? uint32_t(left) : kInputPiece);
                offset += n;
                f.z.next_in = f.input;
                f.z.avail_in = n;
            }
            // Trailing bytes that start no member end the loop with `ended` set, so the text
            // before them is kept.
            if (f.z.avail_in < 2 || f.z.next_in[0] != kMagic[0] || f.z.next_in[1] != kMagic[1]) break;
            // The input position and the output written so far stay, so the next member's text
            // follows directly.
            inflateReset(&f.z);
            ended = false;
            continue;
        }
        if (result == Z_MEM_ERROR) return ZipNoMemory;
        if (result != Z_OK && result != Z_BUF_ERROR) return ZipDamaged;
        // zlib had both input and room and still got nowhere; otherwise the loop supplies what is
        // lacking.
        if (result == Z_BUF_ERROR && f.z.avail_in != 0 && f.z.avail_out != 0) return ZipDamaged;
        ended = false;
    }
    if (!ended) return ZipDamaged;
    *bytes = f.output;
    *size = written;
    // Passes the block to the caller; otherwise the destructor would free it.
    f.output = nullptr;
    return ZipOk;
}
