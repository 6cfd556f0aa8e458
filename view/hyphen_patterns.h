// The hyphenation patterns kept inside the program: each language's pattern file of Debian's hyphen-*
// packages, compressed with zlib by the build (tools/make_patterns.py writes the table, which lives for
// the whole process), one entry per HyphenLanguage (view/hyphenation.h), the first one empty.
#pragma once

#include <cstdint>

struct HyphenPatterns {
    const uint8_t* packed;  // zlib stream
    uint32_t packedLength;  // bytes of the stream
    uint32_t length;        // bytes of the pattern file
};

extern const HyphenPatterns kHyphenPatterns[];
extern const uint32_t kHyphenPatternCount;
