// Shared by the fuzz targets: exact-size heap copies of the input (so that AddressSanitizer sees a
// read one byte past what a routine was given), a check that stops the run with a message, and a
// small reader that takes fields off the front of the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// A malloc'd copy of exactly `size` bytes (one byte for an empty input, never read).
inline uint8_t* exactCopy(const uint8_t* data, size_t size) {
    auto* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!copy) std::abort();
    if (size) std::memcpy(copy, data, size);
    return copy;
}

// A zero-terminated malloc'd copy of `size` bytes; the block ends right after the terminator.
inline char* exactString(const uint8_t* data, size_t size) {
    auto* copy = static_cast<char*>(std::malloc(size + 1));
    if (!copy) std::abort();
    if (size) std::memcpy(copy, data, size);
    copy[size] = 0;
    return copy;
}

// Takes fields off the front of the fuzzer's input; past the end every field reads as zero.
struct InputReader {
    const uint8_t* data;
    size_t size;
    uint8_t byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    uint32_t u16() { return byte() | uint32_t(byte()) << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
};

// Reads every byte of a block, so that AddressSanitizer checks the block really has `size` bytes.
inline uint32_t touchAll(const uint8_t* bytes, uint32_t size) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; ++i) sum += bytes[i];
    return sum;
}
