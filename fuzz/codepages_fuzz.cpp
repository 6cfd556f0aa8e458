// The display conversion in every encoding (and one outside the range, read as Windows-1251) from an
// exact-size copy into UTF-16, with and without every offset translated, and the encoding guess.
// Without an entity to decode, a single-byte code page must be its table byte for byte and UTF-8 what
// decoding one form at a time gives.
#include "fuzz/fuzz_support.h"
#include "import/codepages.h"
#include "import/display_conversion.h"

namespace {

// The UTF-16 display conversion of a text without "&" one character at a time: a form's value is
// taken when its bytes are continuation bytes and it is the shortest form of a character of Unicode;
// any other byte is its Windows-1251 character.
uint32_t plainUtf16(const uint8_t* in, uint32_t length, int32_t encoding, char16_t* out) {
    const DisplayTable& table = displayTable(encoding == UTF8 ? ANSI : encoding);
    uint32_t n = 0;
    for (uint32_t i = 0; i < length;) {
        uint8_t b0 = in[i];
        uint32_t forms = encoding != UTF8 || b0 < 0xC0 || b0 >= 0xF8 ? 0
                         : b0 >= 0xF0                                ? 4
                         : b0 >= 0xE0                                ? 3
                                                                     : 2;
        uint32_t value = b0 & (0x7F >> forms), k = 1;
        for (; forms && k < forms && i + k < length && (in[i + k] & 0xC0) == 0x80; ++k)
            value = value << 6 | (in[i + k] & 0x3Fu);
        const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (forms && k == forms && value >= least[forms] && value <= 0x10FFFF && (value >> 11) != 0x1B) {
            if (value >= 0x10000) {
                out[n++] = char16_t(0xD800 + ((value - 0x10000) >> 10));
                out[n++] = char16_t(0xDC00 + ((value - 0x10000) & 0x3FF));
            } else {
                out[n++] = char16_t(value);
            }
            i += forms;
        } else {
            out[n++] = table.unit[b0];
            ++i;
        }
    }
    return n;
}

// The UTF-16 conversion: at most a unit per byte, as a plain walk gives it when there is no entity,
// the same with every offset translated, and the offsets ascending within the display text.
void checkUtf16(const uint8_t* data, uint32_t length, int32_t encoding, uint8_t format) {
    auto* display = static_cast<char16_t*>(std::malloc((length ? length : 1) * sizeof(char16_t)));
    auto* again = static_cast<char16_t*>(std::malloc((length ? length : 1) * sizeof(char16_t)));
    auto* offsets = static_cast<uint32_t*>(std::malloc((length + 2) * sizeof(uint32_t)));
    if (!display || !again || !offsets) std::abort();
    uint32_t n = convertToDisplay(data, length, encoding, format, display);
    FUZZ_CHECK(n <= length);
    for (uint32_t i = 0; i < length + 2; ++i) offsets[i] = i;
    FUZZ_CHECK(convertToDisplay(data, length, encoding, format, again, offsets, length + 2) == n);
    FUZZ_CHECK(n == 0 || std::memcmp(display, again, n * sizeof(char16_t)) == 0);
    for (uint32_t i = 0; i < length + 2; ++i) {
        FUZZ_CHECK(offsets[i] <= n && (i == 0 || offsets[i] >= offsets[i - 1]));
        FUZZ_CHECK(i < length || offsets[i] == n);
    }
    FUZZ_CHECK(length == 0 || offsets[0] == 0);
    bool entities = encoding != UTF8 || format == 1 || format == 3;
    if (!entities || !std::memchr(data, '&', length)) {
        FUZZ_CHECK(plainUtf16(data, length, encoding, again) == n);
        FUZZ_CHECK(n == 0 || std::memcmp(display, again, n * sizeof(char16_t)) == 0);
    }
    std::free(display);
    std::free(again);
    std::free(offsets);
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

    uint8_t* raw = exactCopy(in.data, length);
    checkUtf16(raw, length, encoding, format);
    std::free(raw);
    return 0;
}
