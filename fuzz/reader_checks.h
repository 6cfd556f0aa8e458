// What the paragraph readers (office documents, Markdown) promise of any input: the text is CR LF
// paragraphs (no lone CR or LF), each heading's title lies inside the text, within one paragraph, in
// ascending order, and well-formed UTF-8 comes out of well-formed UTF-8.
#pragma once

#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "import/codepages.h"
#include "import/headings.h"

// Whether the input is well-formed UTF-8 with no form cut off at its end.
inline bool wholeUtf8(const uint8_t* data, size_t size) {
    auto* padded = static_cast<uint8_t*>(std::malloc(size + 1));
    if (!padded) std::abort();
    if (size) std::memcpy(padded, data, size);
    padded[size] = ' ';
    uint32_t forms = 0;
    bool whole = isWellFormedUtf8(padded, uint32_t(size + 1), forms);
    std::free(padded);
    return whole;
}

inline void checkParagraphs(const uint8_t* text, uint32_t length, const HeadingList& headings, bool utf8In) {
    touchAll(text, length);
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] == '\r') FUZZ_CHECK(i + 1 < length && text[i + 1] == '\n');
        if (text[i] == '\n') FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
    }
    uint32_t previous = 0;
    for (uint32_t k = 0; k < headings.count; ++k) {
        const HeadingEntry& e = headings.entries[k];
        FUZZ_CHECK(e.level >= 1);
        FUZZ_CHECK(uint64_t(e.offset) + e.titleLength <= length && e.titleLength > 0);
        FUZZ_CHECK(k == 0 || e.offset > previous);
        previous = e.offset;
        FUZZ_CHECK(!std::memchr(text + e.offset, '\r', e.titleLength));
    }
    uint32_t forms = 0;
    if (utf8In) FUZZ_CHECK(isWellFormedUtf8(text, length, forms));
}
