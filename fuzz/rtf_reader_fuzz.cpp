// The RTF reader over any input, from an exact-size copy: every paragraph of its text ends in CR LF
// (no lone CR or LF anywhere), the text is never longer than the input nor than its block, and the
// steps it takes stay within a fixed multiple of the input's size; read in place it gives the same text.
#include "fuzz/fuzz_support.h"
#include "import/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    InputReader in{data, size};
    uint32_t room =
        in.byte() % 4 == 0 ? uint32_t(in.size / 2) : uint32_t(in.size + 16);  // a block too small at times
    uint8_t* rtf = exactCopy(in.data, in.size);
    auto* text = static_cast<uint8_t*>(std::malloc(room ? room : 1));
    uint64_t steps = 0;
    uint32_t n = readRtfText(rtf, uint32_t(in.size), text, room, &steps);
    FUZZ_CHECK(n <= room);
    FUZZ_CHECK(n <= in.size);
    FUZZ_CHECK(steps <= kRtfStepsPerByte * in.size + kRtfStepsBase);
    for (uint32_t i = 0; i < n; ++i) {
        if (text[i] == '\r') FUZZ_CHECK(i + 1 < n && text[i + 1] == '\n');
        if (text[i] == '\n') FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
    }
    // Read in place, over the document itself, it gives the same text.
    uint32_t inPlace = readRtfText(rtf, uint32_t(in.size), rtf, room < in.size ? room : uint32_t(in.size));
    FUZZ_CHECK(inPlace == n && std::memcmp(rtf, text, n) == 0);
    std::free(text);
    std::free(rtf);
    return 0;
}
