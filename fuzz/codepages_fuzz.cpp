// The display conversion in every encoding (and one outside the range), in place over an exact-size
// copy, and the encoding guess. Without an "&" in the text, the single-byte code pages must be a plain
// byte-for-byte table mapping and the length must stay.
#include "fuzz/fuzz_support.h"
#include "import/codepages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    InputReader in{data, size};
    uint8_t control = in.byte();
    auto encoding = int32_t(control % 5);  // ANSI, ASCII, KOI8R, UTF8, or one the program never uses
    uint8_t format = (control >> 3) & 3;
    auto length = uint32_t(in.size);

    Encoding guess = guessEncoding(in.data, 0);
    uint8_t* guessCopy = exactCopy(in.data, length);
    guess = guessEncoding(guessCopy, length);
    FUZZ_CHECK(guess >= ANSI && guess <= UTF8);
    std::free(guessCopy);

    uint8_t* text = exactCopy(in.data, length);
    uint32_t result = convertToDisplay(text, length, encoding, format);
    FUZZ_CHECK(result <= length);
    bool ampersand = std::memchr(in.data, '&', length) != nullptr;
    if (encoding == 4) {
        FUZZ_CHECK(result == length && std::memcmp(text, in.data, length) == 0);
    } else if (!ampersand && encoding != UTF8) {
        FUZZ_CHECK(result == length);
        const CodePageTable* table = encoding == ASCII ? &kAsciiTo1251 : encoding == KOI8R ? &kKoi8rTo1251 : nullptr;
        for (uint32_t i = 0; i < length; ++i)
            FUZZ_CHECK(text[i] == (table ? table->byte[in.data[i]] : in.data[i]));
    } else if (encoding == UTF8 && !ampersand) {
        // Plain ASCII passes through UTF-8 decoding unchanged.
        bool ascii = true;
        for (uint32_t i = 0; i < length && ascii; ++i) ascii = in.data[i] < 0x80;
        if (ascii) FUZZ_CHECK(result == length && std::memcmp(text, in.data, length) == 0);
    }
    std::free(text);
    return 0;
}
