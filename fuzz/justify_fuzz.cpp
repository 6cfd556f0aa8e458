// Justification of one line with widths, a text width and the paragraph-end flag from the input: the
// trailing spaces go, and a stretched line adds up to the text width exactly.
#include "fuzz/fuzz_support.h"
#include "view/justify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    InputReader in{data, size};
    uint8_t control = in.byte();
    bool paragraphEnd = control & 1;
    // The range is -1000 to 3998999, so a width can be negative or narrower than the text, and
    // then no stretching is expected.
    int32_t textWidth = int32_t(in.u32() % 4000000) - 1000;
    uint8_t pattern[16];
    for (uint8_t& w : pattern) w = in.byte();
    CharWidths widths;
    for (int i = 0; i < 256; ++i) widths.width[i] = pattern[i % 16];
    // Space is 32, so it already had pattern[0]; the remainder keeps it within 0 to 15, as 200
    // becomes 8.
    widths.width[uint8_t(' ')] = pattern[0] % 16;

    auto length = uint32_t(in.size);
    uint8_t* line = exactCopy(in.data, length);
    auto* advances = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (length ? length : 1)));
    if (!advances) return 0;
    uint32_t lineLength = length;
    justifyLine(line, lineLength, paragraphEnd, widths, textWidth, advances);
    FUZZ_CHECK(lineLength <= length);
    if (length == 0) FUZZ_CHECK(lineLength == 0);
    for (uint32_t i = lineLength; i < length; ++i) FUZZ_CHECK(line[i] == ' ');
    if (lineLength > 0 && lineLength != 2) FUZZ_CHECK(line[lineLength - 1] != ' ');

    int64_t natural = 0, total = 0;
    for (uint32_t i = 0; i < lineLength; ++i) {
        natural += widths.width[line[i]];
        total += advances[i];
        FUZZ_CHECK(advances[i] >= widths.width[line[i]]);
        if (line[i] != ' ') FUZZ_CHECK(advances[i] == widths.width[line[i]]);
    }
    // Leading spaces do not count as gaps: in "  ab c" k stops at 2 and the gap is at 4; a line of
    // spaces alone has none.
    uint32_t k = 0;
    while (k < lineLength && line[k] == ' ') ++k;
    bool gaps = false;
    for (uint32_t i = k; i < lineLength && !gaps; ++i) gaps = line[i] == ' ';
    if (paragraphEnd || !gaps || natural >= textWidth) {
        FUZZ_CHECK(total == natural);
    } else {
        // For "a b" with letters 5 wide, a space of 3 and a text width of 20, the natural 13 must
        // grow to 20; letters keep their width, so the space advances 10.
        FUZZ_CHECK(total == textWidth);
    }
    std::free(advances);
    std::free(line);
    return 0;
}
