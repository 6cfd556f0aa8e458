// The text search on a text and a phrase from the input (UTF-16 units, lone surrogates and all), in
// both directions from any offset: a match it reports is one that matchAt confirms at that start, a
// forward search from the match's start finds the same one, and a search that finds nothing finds
// nothing from anywhere. The go-to reader takes the same units and gives only values in range.
#include "fuzz/fuzz_support.h"
#include "view/navigation.h"
#include "view/text_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    InputReader in{data, size};
    uint8_t control = in.byte();
    uint32_t phraseUnits = in.byte() % 40;
    uint32_t from = in.u32();
    auto* units = reinterpret_cast<char16_t*>(exactCopy(in.data, in.size & ~size_t(1)));
    auto count = uint32_t(in.size / 2);
    if (phraseUnits > count) phraseUnits = count;
    const char16_t* phrase = units;
    const char16_t* text = units + phraseUnits;
    uint32_t textLength = count - phraseUnits;

    GoToRequest r = parseGoTo(phrase, phraseUnits, control & 4);
    if (r.kind == GoToKind::Percent) FUZZ_CHECK(r.millionths <= 1000000);
    if (r.kind == GoToKind::Line) FUZZ_CHECK(r.line >= 1);

    SearchPattern pattern;
    if (compileSearch(phrase, phraseUnits, control & 1, control & 2, &pattern) && textLength != 0) {
        from %= textLength + 1;
        SearchMatch m = findText(pattern, text, textLength, from, control & 8);
        if (m.length != 0) {
            FUZZ_CHECK(m.start < textLength && m.length <= textLength - m.start);
            FUZZ_CHECK(matchAt(pattern, text, textLength, m.start) == m.length);
            SearchMatch again = findText(pattern, text, textLength, m.start, false);
            FUZZ_CHECK(again.start == m.start && again.length == m.length);
        } else {
            FUZZ_CHECK(findText(pattern, text, textLength, 0, false).length == 0);
            FUZZ_CHECK(findText(pattern, text, textLength, textLength, true).length == 0);
        }
    }
    std::free(units);
    return 0;
}
