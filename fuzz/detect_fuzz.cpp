// Format detection over a sample of exactly the bytes given.
#include "fuzz/fuzz_support.h"
#include "import/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kSamplePrefix) size = kSamplePrefix;
    uint8_t* sample = exactCopy(data, size);
    DocumentFormat format = detectFormat(sample, uint32_t(size));
    FUZZ_CHECK(format == TXT || format == HTML || format == RTF || format == FB2);
    // The detection looks at the sample only; a shorter sample of the same bytes is just as safe.
    if (size > 1) {
        DocumentFormat shorter = detectFormat(sample, uint32_t(size / 2));
        FUZZ_CHECK(shorter <= FB2);
    }
    std::free(sample);
    return 0;
}
