// The line breaker with widths and a maximum width from the input: every line table it returns is
// well formed (used size, terminator, strictly ascending starts inside the text, the first at 0; only
// a last empty line may start at the text's end), a
// CR LF ends a line and never sits inside one, and a line wider than the maximum is one character.
#include "fuzz/fuzz_support.h"
#include "view/line_breaker.h"
#include "view/line_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    InputReader in{data, size};
    uint32_t maxWidth = in.u16();
    if (in.byte() & 1) maxWidth |= 0x80000000u;  // a view narrower than its margins
    // 32 widths from the input, signed, repeated over the byte values; CR and LF get theirs too.
    int8_t pattern[32];
    for (int8_t& w : pattern) w = int8_t(in.byte());
    CharWidths widths;
    for (int i = 0; i < 256; ++i) widths.width[i] = pattern[i % 32];
    if (in.byte() & 1) {
        for (int i = 0; i < 256; ++i)
            widths.width[i] = widths.width[i] < 0 ? -widths.width[i] : widths.width[i];
    }

    auto length = uint32_t(in.size);
    uint8_t* text = exactCopy(in.data, length);
    LineTable table = breakLines(text, length, widths, maxWidth);
    FUZZ_CHECK(table.words);
    uint32_t count = lineCount(table);
    FUZZ_CHECK(table.words[0] == 4 * (count + 1));
    FUZZ_CHECK(uint64_t(table.words[0]) + 4 <= table.capacity);
    FUZZ_CHECK(table.words[count + 1] == 0);
    if (length == 0) {
        FUZZ_CHECK(count == 0);
    } else {
        FUZZ_CHECK(count >= 1 && lineStart(table, 0) == 0);
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t s = lineStart(table, i), e = lineEnd(table, i, length);
        // The one empty line: the last, at the end of the text, after spaces that overflowed at the end
        // or after a last character wider than the whole width.
        if (s == length) {
            FUZZ_CHECK(i + 1 == count && i > 0);
            FUZZ_CHECK(text[length - 1] == ' ' || lineStart(table, i - 1) == length - 1);
            continue;
        }
        FUZZ_CHECK(s < e && e <= length);
        for (uint32_t k = s; k + 2 < e; ++k) FUZZ_CHECK(!(text[k] == '\r' && text[k + 1] == '\n'));
        // A line cut for its width that holds more than one byte fits the width, unless it only
        // ends in spaces that a break left at its end.
        bool crlfEnd = e - s >= 2 && text[e - 2] == '\r' && text[e - 1] == '\n';
        if (!crlfEnd && i + 1 < count && e - s > 1 && int32_t(maxWidth) >= 0) {
            int64_t w = 0;
            uint32_t last = e;
            while (last > s && text[last - 1] == ' ') --last;
            bool nonNegative = true;
            for (uint32_t k = s; k < last; ++k) {
                w += widths.width[text[k]];
                if (w < 0) nonNegative = false;
            }
            if (nonNegative && last > s + 1) FUZZ_CHECK(w <= int64_t(maxWidth));
        }
    }
    releaseLineTable(table);
    std::free(text);
    return 0;
}
