// One entity lookup at an "&" that opens an exact-size copy, in both tables and both letter-case
// rules: a match moves past a ";" that lies inside the input and writes one byte; no match changes
// nothing.
#include "fuzz/fuzz_support.h"
#include "import/entities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in{data, size};
    uint8_t control = in.byte();
    const char* table = control & 1 ? kNamedEntities : kBasicEntities;
    bool ignoreCase = control & 2;

    size_t length = in.size + 1;
    auto* bytes = static_cast<uint8_t*>(std::malloc(length));
    if (!bytes) return 0;
    bytes[0] = '&';
    if (in.size) std::memcpy(bytes + 1, in.data, in.size);

    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    const uint8_t* at = bytes;
    uint8_t* write = out;
    uint32_t written = 7;
    bool found = decodeEntity(table, ignoreCase, at, bytes + length, write, written);
    if (found) {
        FUZZ_CHECK(at > bytes + 2 && at <= bytes + length && at[-1] == ';');
        FUZZ_CHECK(write == out + 1 && written == 8 && out[1] == 0xEE);
    } else {
        FUZZ_CHECK(at == bytes && write == out && written == 7 && out[0] == 0xEE);
    }
    std::free(bytes);
    return 0;
}
