// Justification of one line with widths, a text width and the paragraph-end flag from the input: the
// trailing spaces go, a pair's second unit has no advance, a soft hyphen ending a stretched line has
// the hyphen's, and a stretched line adds up to the text width exactly.
#include "fuzz/fuzz_units.h"
#include "view/justify.h"

namespace {
FuzzWidths widths;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    InputReader in{data, size};
    uint8_t control = in.byte();
    bool paragraphEnd = control & 1;
    int32_t textWidth = int32_t(in.u32() % 4000000) - 1000;
    int32_t pattern[32];
    for (int32_t& w : pattern) w = in.byte();
    pattern[' ' % 32] %= 16;
    widths.make(pattern, in.u16() & in.u16(), in.byte());
    const CharWidths& table = widths.table;

    auto length = uint32_t(in.size);
    char16_t* line = fuzzUnits(in.data, length);
    auto* advances = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (length ? length : 1)));
    if (!advances) return 0;
    uint32_t lineLength = length;
    justifyLine(line, lineLength, paragraphEnd, table, textWidth, advances);
    FUZZ_CHECK(lineLength <= length);
    if (length == 0) FUZZ_CHECK(lineLength == 0);
    for (uint32_t i = lineLength; i < length; ++i) FUZZ_CHECK(line[i] == ' ');
    if (lineLength > 0 && lineLength != 2) FUZZ_CHECK(line[lineLength - 1] != ' ');

    bool hyphen = lineShowsHyphen(line, lineLength, paragraphEnd);
    int64_t natural = 0, total = 0;
    for (uint32_t i = 0; i < lineLength;) {
        uint32_t units = 1;
        int32_t w = characterWidth(table, line, lineLength, i, units);
        if (hyphen && i + 1 == lineLength) w = unitWidth(table, kHyphenMinus);
        natural += w;
        total += advances[i];
        FUZZ_CHECK(advances[i] >= w);
        if (line[i] != ' ') FUZZ_CHECK(advances[i] == w);
        if (units == 2) FUZZ_CHECK(advances[i + 1] == 0);
        i += units;
    }
    uint32_t k = 0;
    while (k < lineLength && line[k] == ' ') ++k;
    bool gaps = false;
    for (uint32_t i = k; i < lineLength && !gaps; ++i) gaps = line[i] == ' ';
    if (paragraphEnd || !gaps || natural >= textWidth) {
        FUZZ_CHECK(total == natural);
    } else {
        FUZZ_CHECK(total == textWidth);
    }
    std::free(advances);
    std::free(line);
    return 0;
}
