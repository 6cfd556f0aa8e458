// One entity lookup at an "&" that opens an exact-size copy, in both named tables and as a numeric
// reference: a match moves past a ";" that lies inside the input and gives a character of Unicode
// (no surrogate, nothing beyond U+10FFFF); no match changes nothing.
#include "fuzz/fuzz_support.h"
#include "import/entities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in{data, size};
    uint8_t control = in.byte() % 3;
    const EntityTable* table = control == 0 ? &kNamedEntities : control == 1 ? &kBasicEntities : nullptr;

    size_t length = in.size + 1;
    auto* bytes = static_cast<uint8_t*>(std::malloc(length));
    if (!bytes) return 0;
    bytes[0] = '&';
    if (in.size) std::memcpy(bytes + 1, in.data, in.size);

    const uint8_t* at = bytes;
    uint32_t character = 0xEEEE;
    bool found = decodeEntity(table, at, bytes + length, character);
    if (found) {
        FUZZ_CHECK(at > bytes + 2 && at <= bytes + length && at[-1] == ';');
        FUZZ_CHECK(character > 0 && character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF));
    } else {
        FUZZ_CHECK(at == bytes && character == 0xEEEE);
    }
    std::free(bytes);
    return 0;
}
