// The RTF reader over any input, from an exact-size copy: every paragraph of its text ends in CR LF
// (no lone CR or LF anywhere), the text is well-formed UTF-8 with no character cut, never longer than
// kRtfTextPerByte times the input nor than its block, and the steps it takes stay within a fixed
// multiple of the input's size; read into a block too small, it gives the start of the whole text.
// The headings it finds lie in the text in order, each within its paragraph, and stay so once the
// text is laid out.
#include "fuzz/fuzz_support.h"
#include "import/codepages.h"
#include "import/rtf_reader.h"
#include "import/rtf_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    InputReader in{data, size};
    bool small = in.byte() % 4 == 0;
    uint32_t whole = uint32_t(in.size) * kRtfTextPerByte;
    uint32_t room = small ? uint32_t(in.size / 2) : whole;  // a block too small at times
    uint8_t* rtf = exactCopy(in.data, in.size);
    auto* text = static_cast<uint8_t*>(std::malloc(room + 1));
    uint64_t steps = 0;
    HeadingList headings;
    uint32_t n = readRtfText(rtf, uint32_t(in.size), text, room, &steps, &headings);
    FUZZ_CHECK(n <= room);
    auto headingsFit = [&headings](const uint8_t* t, uint32_t length) {
        uint32_t after = 0;
        for (uint32_t i = 0; i < headings.count; ++i) {
            const HeadingEntry& h = headings.entries[i];
            FUZZ_CHECK(h.offset >= after && h.titleLength > 0 && h.level >= 1 && h.level <= 9);
            FUZZ_CHECK(uint64_t(h.offset) + h.titleLength <= length);
            FUZZ_CHECK(h.offset == 0 || t[h.offset - 1] == '\n');
            after = h.offset + h.titleLength;
        }
    };
    headingsFit(text, n);
    FUZZ_CHECK(steps <= kRtfStepsPerByte * in.size + kRtfStepsBase);
    for (uint32_t i = 0; i < n; ++i) {
        if (text[i] == '\r') FUZZ_CHECK(i + 1 < n && text[i + 1] == '\n');
        if (text[i] == '\n') FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
    }
    // A letter after the text: a form cut off at its end would be malformed before it.
    text[n] = 'A';
    uint32_t forms = 0;
    FUZZ_CHECK(isWellFormedUtf8(text, n + 1, forms));
    if (small) {
        auto* full = static_cast<uint8_t*>(std::malloc(whole ? whole : 1));
        uint32_t m = readRtfText(rtf, uint32_t(in.size), full, whole);
        FUZZ_CHECK(n <= m && std::memcmp(full, text, n) == 0);
        std::free(full);
    }
    OutputBlock out;
    if (openOutput(out, n * 2 + 16)) {
        layoutRtfPlainText(text, n, out, &headings);
        if (!out.failed) headingsFit(out.data, out.length);
    }
    std::free(out.data);
    releaseHeadings(headings);
    std::free(text);
    std::free(rtf);
    return 0;
}
