// The Markdown reader over any bytes: the text and its headings keep the readers' promises
// (reader_checks.h), and a heading's level is one of Markdown's six.
#include "fuzz/reader_checks.h"
#include "import/markdown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    uint8_t* text = exactCopy(data, size);
    OutputBlock out;
    if (!openOutput(out, 64)) std::abort();
    HeadingList headings;
    FUZZ_CHECK(convertMarkdown(text, uint32_t(size), out, &headings));
    checkParagraphs(out.data, out.length, headings, wholeUtf8(data, size));
    for (uint32_t k = 0; k < headings.count; ++k) FUZZ_CHECK(headings.entries[k].level <= 6);
    releaseHeadings(headings);
    std::free(out.data);
    std::free(text);
    return 0;
}
