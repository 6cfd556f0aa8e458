// The line scans of a settings text (single-byte, CR LF line ends): whether an offset starts a line,
// where a line ends, where the next line that opens with "[" starts. Shared by the settings engine
// and its index of section headers; inline, for they run once for every line a lookup passes.
#pragma once

#include <cstdint>
#include <cstring>

#include "settings/byte_words.h"

constexpr uint32_t kShortWords = 8;  // findLineEnd looks at this many words before it calls memchr

inline bool isLineStart(const uint8_t* b, uint32_t i) {
    return i == 0 || (i >= 2 && b[i - 2] == '\r' && b[i - 1] == '\n');
}

// The first CR LF at or after `from` whose CR lies before `limit`; `limit` when there is none.
inline uint32_t findLineEnd(const uint8_t* b, uint32_t from, uint32_t limit) {
    // Most lines are short key lines: their first bytes are looked at eight at a time in a register,
    // which costs less than the call of memchr that the rest of a long line goes to.
    for (uint32_t k = 0; k < kShortWords && limit - from >= 8; ++k) {
        // The CRs: the bytes that the xor with CR in every byte makes 0.
        uint64_t found = bytesBelow(loadWord(b + from) ^ (kEveryByte * '\r'), 1);
        if (found) {
            uint32_t i = from + lowestFlaggedByte(found);
            if (i + 1 < limit && b[i + 1] == '\n') return i;
            from = i + 1;  // a CR alone: go on after it
            continue;
        }
        from += 8;
    }
    while (from < limit) {
        const void* p = memchr(b + from, '\r', limit - from);
        if (!p) return limit;
        uint32_t i = uint32_t(static_cast<const uint8_t*>(p) - b);
        if (i + 1 < limit && b[i + 1] == '\n') return i;
        from = i + 1;
    }
    return limit;
}

// The first "[" at or after `from` that opens a line; `length` when there is none. Inlined into each
// scan over the headers: a call for every header would make the scanning lookups a tenth slower.
[[gnu::always_inline]] inline uint32_t findSectionStart(const uint8_t* b, uint32_t from, uint32_t length) {
    while (from < length) {
        const void* p = memchr(b + from, '[', length - from);
        if (!p) break;
        uint32_t i = uint32_t(static_cast<const uint8_t*>(p) - b);
        if (isLineStart(b, i)) return i;
        from = i + 1;
    }
    return length;
}
