// The UTF-16 decoder over an exact-size copy of the input into an exact-size block of the capacity it
// promises, so that AddressSanitizer sees any read or write outside them. The first byte chooses the
// byte order. The result must be what a plain decoder (one unit at a time, code points first) gives,
// and a text without unpaired surrogates and of whole units must come back unchanged when its UTF-8 is
// encoded as UTF-16 again.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "import/utf16.h"

namespace {

// Code points, one unit or pair at a time; an unpaired surrogate or a last odd byte is U+FFFD.
std::vector<uint32_t> codePoints(const uint8_t* in, size_t length, bool bigEndian, bool& whole) {
    std::vector<uint32_t> points;
    whole = length % 2 == 0;
    auto unit = [&](size_t i) {
        return bigEndian ? uint32_t(in[i]) << 8 | in[i + 1] : uint32_t(in[i + 1]) << 8 | in[i];
    };
    for (size_t i = 0; i + 1 < length; i += 2) {
        uint32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < length && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            points.push_back(0x10000 + (u - 0xD800) * 0x400 + (unit(i + 2) - 0xDC00));
            i += 2;
        } else if (u >= 0xD800 && u < 0xE000) {
            points.push_back(0xFFFD);
            whole = false;
        } else {
            points.push_back(u);
        }
    }
    if (length % 2) points.push_back(0xFFFD);
    return points;
}

std::vector<uint8_t> utf8Of(const std::vector<uint32_t>& points) {
    std::vector<uint8_t> out;
    for (uint32_t c : points) {
        int extra = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        static const uint8_t lead[] = {0x00, 0xC0, 0xE0, 0xF0};
        out.push_back(uint8_t(lead[extra] | (c >> (6 * extra))));
        for (int k = extra - 1; k >= 0; --k) out.push_back(uint8_t(0x80 | ((c >> (6 * k)) & 0x3F)));
    }
    return out;
}

// UTF-8 (well-formed, as the decoder writes it) back to UTF-16 in the given byte order.
std::vector<uint8_t> utf16Of(const uint8_t* in, size_t length, bool bigEndian) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t u) {
        out.push_back(uint8_t(bigEndian ? u >> 8 : u & 0xFF));
        out.push_back(uint8_t(bigEndian ? u & 0xFF : u >> 8));
    };
    for (size_t i = 0; i < length;) {
        uint8_t b = in[i];
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) c = c << 6 | (in[i + size_t(k)] & 0x3F);
        i += size_t(extra) + 1;
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    InputReader in{data, size};
    bool bigEndian = in.byte() & 1;
    auto length = uint32_t(in.size);
    uint8_t* bytes = exactCopy(in.data, length);
    auto capacity = size_t(utf8Capacity(length));
    auto* out = static_cast<uint8_t*>(std::malloc(capacity ? capacity : 1));
    if (!out) std::abort();
    uint32_t n = utf16ToUtf8(bytes, length, bigEndian, out);
    FUZZ_CHECK(n <= capacity);

    bool whole = false;
    std::vector<uint8_t> expected = utf8Of(codePoints(bytes, length, bigEndian, whole));
    FUZZ_CHECK(expected.size() == n && (n == 0 || std::memcmp(expected.data(), out, n) == 0));
    if (whole) {
        std::vector<uint8_t> back = utf16Of(out, n, bigEndian);
        FUZZ_CHECK(back.size() == length && (length == 0 || std::memcmp(back.data(), bytes, length) == 0));
    }
    std::free(out);
    std::free(bytes);
    return 0;
}
