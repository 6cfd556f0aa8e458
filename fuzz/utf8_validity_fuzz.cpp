// The well-formed UTF-8 test over an exact-size copy of the input, so that AddressSanitizer sees a
// read past it, against a plain validator that decodes one form at a time and checks the code point
// it gives; a form cut off by the end of the text is well-formed when some ending of it would be.
// A well-formed text without such a cut must also come back unchanged through UTF-16 and the
// program's UTF-16 decoder, the display conversion must give those UTF-16 units (a zero as a space),
// and the guess must take it as UTF8 when it has enough forms.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "import/codepages.h"
#include "import/display_conversion.h"
#include "import/utf16.h"

namespace {

// The code point of a form of `length` bytes whose first `present` bytes are given and whose others
// are `fill`; -1 when a given continuation byte is none.
int64_t decodeForm(const uint8_t* form, uint32_t present, uint32_t length, uint8_t fill) {
    static const uint8_t leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t c = form[0] & leadMask[length];
    for (uint32_t k = 1; k < length; ++k) {
        uint8_t b = k < present ? form[k] : fill;
        if ((b & 0xC0) != 0x80) return -1;
        c = c << 6 | (b & 0x3F);
    }
    return c;
}

bool validPoint(int64_t c, uint32_t length) {
    static const int64_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    return c >= least[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Whether the text is well-formed; its whole multi-byte forms as code points, and whether a cut-off
// form ends it.
bool plainValidity(const uint8_t* t, uint32_t n, std::vector<uint32_t>& points, bool& cut) {
    cut = false;
    for (uint32_t i = 0; i < n;) {
        uint8_t b = t[i];
        uint32_t length = b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 0;
        if (length == 0) return false;
        if (n - i < length) {
            uint32_t present = n - i;
            cut = true;
            return validPoint(decodeForm(t + i, present, length, 0x80), length) ||
                   validPoint(decodeForm(t + i, present, length, 0xBF), length);
        }
        int64_t c = decodeForm(t + i, length, length, 0);
        if (!validPoint(c, length)) return false;
        points.push_back(uint32_t(c));
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    auto length = uint32_t(size);
    uint8_t* text = exactCopy(data, length);
    uint32_t forms = 0;
    bool wellFormed = isWellFormedUtf8(text, length, forms);

    std::vector<uint32_t> points;
    bool cut = false;
    bool expected = plainValidity(text, length, points, cut);
    FUZZ_CHECK(wellFormed == expected);
    if (wellFormed) {
        uint32_t multiByte = 0;
        for (uint32_t c : points) multiByte += c >= 0x80;
        FUZZ_CHECK(forms == multiByte);
        if (forms >= kFewUtf8Forms) FUZZ_CHECK(guessEncoding(text, length) == UTF8);
    }
    if (wellFormed && !cut) {
        std::vector<uint8_t> utf16;
        for (uint32_t c : points) {
            auto put = [&](uint32_t u) {
                utf16.push_back(uint8_t(u & 0xFF));
                utf16.push_back(uint8_t(u >> 8));
            };
            if (c >= 0x10000) {
                put(0xD800 + ((c - 0x10000) >> 10));
                put(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                put(c);
            }
        }
        std::vector<uint8_t> back(size_t(utf8Capacity(uint32_t(utf16.size()))) + 1);
        uint32_t n = utf16ToUtf8(utf16.data(), uint32_t(utf16.size()), false, back.data());
        FUZZ_CHECK(n == length && (n == 0 || std::memcmp(back.data(), text, n) == 0));
        std::vector<char16_t> shown(length + 1);
        uint32_t units = convertToDisplay(text, length, UTF8, TXT, shown.data());
        FUZZ_CHECK(units * 2 == utf16.size());
        for (uint32_t i = 0; i < units; ++i) {
            uint32_t u = utf16[2 * i] | uint32_t(utf16[2 * i + 1]) << 8;
            FUZZ_CHECK(shown[i] == (u ? u : ' '));
        }
    }
    std::free(text);
    return 0;
}
