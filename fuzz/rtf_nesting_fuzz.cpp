// The nesting filter in front of the rich edit control, over the input in pieces of a size from the
// input: only unescaped braces are ever removed, every other byte stays in order, and the braces left
// never open more than kRtfMaxGroupDepth groups at once.
#include <string>

#include "fuzz/fuzz_support.h"
#include "import/rtf_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    InputReader in{data, size};
    uint32_t piece = 1 + in.byte() % 64;
    RtfNestingFilter filter;
    std::string out;
    for (size_t at = 0; at < in.size; at += piece) {
        uint32_t n = uint32_t(in.size - at < piece ? in.size - at : piece);
        uint8_t* part = exactCopy(in.data + at, n);
        uint32_t kept = limitRtfNesting(filter, part, n);
        FUZZ_CHECK(kept <= n);
        out.append(reinterpret_cast<const char*>(part), kept);
        std::free(part);
    }
    // The output is the input less some unescaped braces.
    size_t j = 0;
    bool escaped = false;
    uint32_t depth = 0;
    for (size_t i = 0; i < in.size; ++i) {
        uint8_t c = in.data[i];
        bool brace = !escaped && (c == '{' || c == '}');
        escaped = !escaped && c == '\\';
        if (j < out.size() && uint8_t(out[j]) == c) {
            ++j;
            if (brace && c == '{') FUZZ_CHECK(++depth <= kRtfMaxGroupDepth);
            if (brace && c == '}' && depth) --depth;
        } else {
            FUZZ_CHECK(brace);
        }
    }
    FUZZ_CHECK(j == out.size());
    return 0;
}
