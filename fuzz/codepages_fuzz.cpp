// The display conversion in every encoding (and one outside the range), in place over an exact-size
// copy, and the encoding guess. Without an "&" in the text, the single-byte code pages must be a plain
// byte-for-byte table mapping and the length must stay; UTF-8 must give what decoding one form at a
// time gives.
#include "fuzz/fuzz_support.h"
#include "import/codepages.h"
#include "import/cp1251.h"

namespace {

// The UTF-8 display conversion of a text without "&", one form at a time, into `out`; its length.
uint32_t plainUtf8(const uint8_t* in, uint32_t length, uint8_t* out) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < length;) {
        uint8_t b0 = in[i];
        uint32_t left = length - i;
        if (b0 < 0x80 || left < ((b0 & 0x20) ? 3u : 2u)) {
            out[n++] = b0;  // ASCII, or a form cut off by the end
            ++i;
        } else if (b0 & 0x20) {
            out[n++] =
                unicodeTo1251(uint16_t((b0 & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F)));
            i += 3;
        } else {
            out[n++] = unicodeTo1251(uint16_t((b0 & 0x1F) << 6 | (in[i + 1] & 0x3F)));
            i += 2;
        }
    }
    return n;
}

}  // namespace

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
        const CodePageTable* table = encoding == ASCII   ? &kAsciiTo1251
                                     : encoding == KOI8R ? &kKoi8rTo1251
                                                         : nullptr;
        for (uint32_t i = 0; i < length; ++i)
            FUZZ_CHECK(text[i] == (table ? table->byte[in.data[i]] : in.data[i]));
    } else if (encoding == UTF8 && !ampersand) {
        uint8_t* expected = exactCopy(in.data, length);
        FUZZ_CHECK(result == plainUtf8(in.data, length, expected) &&
                   std::memcmp(text, expected, result) == 0);
        std::free(expected);
    }
    std::free(text);
    return 0;
}
