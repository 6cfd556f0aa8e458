/*
 * Cuts XML bytes into steps of character data and tags without building a tree. The caller's
 * position is the only state kept between steps. nextXmlStep finds a tag's bounds through
 * xmlTagEnd and hands out pointers into the input, which the name and attribute helpers then read,
 * so those bytes must outlive the step. References go through xmlReference, and decodeXmlEntities
 * rewrites a text in place with what it returns. putUtf8 is the one function here that writes to
 * an output block.
 */
#include "import/xml_scan.h"

#include <cstddef>
#include <cstring>

#include "import/hex_digit.h"

namespace {

inline bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Finds the first `text` of n bytes in [p, end), or null. memchr looks only at places where all n
// bytes still fit: with 5 bytes left and n = 3 it searches the first 3, so the memcmp after it
// never reads past `end`.
const uint8_t* findText(const uint8_t* p, const uint8_t* end, const char* text, uint32_t n) {
    while (end - p >= std::ptrdiff_t(n)) {
        const auto* hit = static_cast<const uint8_t*>(std::memchr(p, text[0], size_t(end - p) - n + 1));
        if (!hit) return nullptr;
        if (std::memcmp(hit, text, n) == 0) return hit;
        p = hit + 1;
    }
    return nullptr;
}

bool startsWith(const uint8_t* p, const uint8_t* end, const char* text, uint32_t n) {
    return end - p >= std::ptrdiff_t(n) && std::memcmp(p, text, n) == 0;
}

}  // namespace

// The ">" that ends the tag opened at `open`, outside quoted attribute values; null when the bytes end.
const uint8_t* xmlTagEnd(const uint8_t* open, const uint8_t* end) {
    // Each round takes the next ">" as a candidate and accepts it if no quote comes before it.
    // Otherwise the search resumes after that quote's partner: in <a b="x>y"> the ">" at offset 7
    // is refused because of the quote at 5, and the one at 10, after the closing quote at 9, is
    // returned.
    const uint8_t* q = open + 1;
    for (;;) {
        const auto* gt = static_cast<const uint8_t*>(std::memchr(q, '>', size_t(end - q)));
        if (!gt) return nullptr;
        // Most tags hold no quote before their ">"; a quote opens a value that may hold one.
        const uint8_t* quote = q;
        while (quote < gt && *quote != '"' && *quote != '\'') ++quote;
        if (quote == gt) return gt;
        const auto* close =
            static_cast<const uint8_t*>(std::memchr(quote + 1, *quote, size_t(end - quote - 1)));
        if (!close) return nullptr;
        q = close + 1;
    }
}

// One run of text can come back in several steps, split by a comment, a CDATA section, an
// instruction or a declaration, so a step without a tag does not mean that the element's text is
// complete.
bool nextXmlStep(const uint8_t*& at, const uint8_t* end, XmlStep& step) {
    for (;;) {
        step.text = at;
        step.cdata = false;
        // Only the length is cleared: the other fields of the tag keep what an earlier step left
        // there, so look at nameLength before using them.
        step.tag.nameLength = 0;
        const auto* open =
            at < end ? static_cast<const uint8_t*>(std::memchr(at, '<', size_t(end - at))) : nullptr;
        step.textEnd = open ? open : end;
        if (!open) {
            at = end;
            return false;
        }
        // Comments and CDATA sections are recognised before xmlTagEnd is called, since they may
        // hold ">" and unpaired quotes that would mislead it.
        if (startsWith(open, end, "<!--", 4)) {
            const uint8_t* stop = findText(open + 4, end, "-->", 3);
            if (step.textEnd > step.text) {
                // The data before the comment first; the comment is passed over at the next step.
                at = open;
                if (!stop) return false;
                at = stop + 3;
                return true;
            }
            if (!stop) return false;
            at = stop + 3;
            continue;
        }
        if (startsWith(open, end, "<![CDATA[", 9)) {
            // The step has one text range, so data before the section goes out alone. `at` stays
            // on the section, and the next call finds no data before it and gives its contents.
            if (step.textEnd > step.text) {
                at = open;
                return true;
            }
            const uint8_t* stop = findText(open + 9, end, "]]>", 3);
            step.text = open + 9;
            // A section that is never closed gives everything up to `end` and still returns true;
            // the next call then returns false with an empty text.
            step.textEnd = stop ? stop : end;
            step.cdata = true;
            at = stop ? stop + 3 : end;
            return true;
        }
        const uint8_t* close = xmlTagEnd(open, end);
        if (!close) {
            at = end;
            return false;
        }
        at = close + 1;
        const uint8_t* name = open + 1;
        // `at` is already behind the instruction or declaration, so data before it can be returned
        // without a tag and nothing is read twice.
        if (name < close && (*name == '?' || *name == '!')) {
            if (step.textEnd > step.text) return true;
            continue;
        }
        XmlTag& tag = step.tag;
        tag.closing = name < close && *name == '/';
        if (tag.closing) ++name;
        // For <a/> the byte before ">" is the slash, which is then kept out of the attribute range
        // by attributesEnd.
        tag.empty = !tag.closing && close > name && close[-1] == '/';
        const uint8_t* nameEnd = name;
        while (nameEnd < close && !isSpace(*nameEnd) && *nameEnd != '/') ++nameEnd;
        tag.name = name;
        tag.nameLength = uint32_t(nameEnd - name);
        tag.attributes = nameEnd;
        tag.attributesEnd = tag.empty ? close - 1 : close;
        return true;
    }
}

bool isXmlName(const XmlTag& tag, const char* name) {
    uint32_t n = 0;
    while (name[n]) {
        if (n >= tag.nameLength || tag.name[n] != uint8_t(name[n])) return false;
        ++n;
    }
    // Without this test a prefix would pass: "w:p" matches the first three bytes of "w:pPr", but 3
    // is not 5.
    return n == tag.nameLength;
}

bool xmlAttribute(const XmlTag& tag, const char* name, const uint8_t** value, uint32_t* length) {
    const uint8_t* p = tag.attributes;
    const uint8_t* end = tag.attributesEnd;
    auto n = uint32_t(std::strlen(name));
    while (p < end) {
        while (p < end && isSpace(*p)) ++p;
        const uint8_t* nameStart = p;
        while (p < end && !isSpace(*p) && *p != '=') ++p;
        auto nameLength = uint32_t(p - nameStart);
        while (p < end && isSpace(*p)) ++p;
        if (p == end || *p != '=') {
            if (p < end) ++p;
            continue;
        }
        ++p;
        while (p < end && isSpace(*p)) ++p;
        if (p == end || (*p != '"' && *p != '\'')) continue;
        uint8_t quote = *p++;
        const uint8_t* valueStart = p;
        while (p < end && *p != quote) ++p;
        const uint8_t* valueEnd = p;
        if (p < end) ++p;
        // The first attribute of that name wins. The outputs are set only on a match, and the
        // value still holds its references undecoded.
        if (nameLength == n && std::memcmp(nameStart, name, n) == 0) {
            *value = valueStart;
            *length = uint32_t(valueEnd - valueStart);
            return true;
        }
    }
    return false;
}

uint32_t xmlNumberAttribute(const XmlTag& tag, const char* name, uint32_t fallback) {
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    if (!xmlAttribute(tag, name, &value, &length) || length == 0) return fallback;
    uint32_t number = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // The limit is tested before the multiplication, so the number never exceeds 100000 * 10 +
        // 9 and cannot overflow. "1000000" passes, while "1000001" gets through the loop and is
        // refused by the last test. A sign, a blank or a point also gives the fallback.
        if (value[i] < '0' || value[i] > '9' || number > 100000) return fallback;
        number = number * 10 + uint32_t(value[i] - '0');
    }
    return number > 1000000 ? fallback : number;
}

bool putUtf8(OutputBlock& out, uint32_t c) {
    // A code point that is passed over is no failure: the result is false only if the block had
    // failed before.
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return !out.failed;
    // Room for the longest form is reserved before the first byte, so a refusal leaves no part of
    // a character behind.
    if (!reserveOutput(out, 4)) return false;
    if (c < 0x80) {
        putByte(out, uint8_t(c));
    } else if (c < 0x800) {
        putByte(out, uint8_t(0xC0 | c >> 6));
        putByte(out, uint8_t(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // Shifts bind tighter than & and |, so no brackets are needed around them. U+20AC gives E2
        // 82 AC: 2 from the top four bits, then 02 and 2C from the two groups of six.
        putByte(out, uint8_t(0xE0 | c >> 12));
        putByte(out, uint8_t(0x80 | (c >> 6 & 0x3F)));
        putByte(out, uint8_t(0x80 | (c & 0x3F)));
    } else {
        putByte(out, uint8_t(0xF0 | c >> 18));
        putByte(out, uint8_t(0x80 | (c >> 12 & 0x3F)));
        putByte(out, uint8_t(0x80 | (c >> 6 & 0x3F)));
        putByte(out, uint8_t(0x80 | (c & 0x3F)));
    }
    return true;
}

// `at` must stand on an "&": the numeric branch does not check that byte itself. A surrogate's
// number is returned like any other, so callers have to deal with it.
uint32_t xmlReference(const uint8_t*& at, const uint8_t* end) {
    static const struct {
        const char* name;
        uint32_t length;
        uint32_t code;
    } kNames[] = {
        {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
    for (const auto& e : kNames) {
        if (startsWith(at, end, e.name, e.length)) {
            at += e.length;
            return e.code;
        }
    }
    if (end - at < 4 || at[1] != '#') return 0;
    bool hex = at[2] == 'x' || at[2] == 'X';
    const uint8_t* p = at + (hex ? 3 : 2);
    uint32_t code = 0, digits = 0;
    // Eight digits fit in 32 bits even in hexadecimal, so `code` cannot wrap. A ninth digit, even
    // after leading zeros, stands where the ";" must be and makes the reference invalid.
    for (; p < end && digits < 8; ++p, ++digits) {
        int v = hexDigit(*p);
        if (v < 0 || (!hex && v > 9)) break;
        code = code * (hex ? 16 : 10) + uint32_t(v);
    }
    if (!digits || p == end || *p != ';' || code == 0 || code > 0x10FFFF) return 0;
    at = p + 1;
    return code;
}

uint32_t decodeXmlEntities(uint8_t* text, uint32_t length) {
    const uint8_t* end = text + length;
    const auto* first = static_cast<const uint8_t*>(std::memchr(text, '&', length));
    if (!first) return length;
    // Bytes before the first "&" are already in place. From here `write` never passes `read`,
    // which is what makes decoding within one buffer possible.
    uint8_t* write = text + (first - text);
    const uint8_t* read = first;
    while (read < end) {
        if (*read != '&') {
            *write++ = *read++;
            continue;
        }
        // A copy is moved, so that `read` still marks the "&" if the reference is turned down
        // below.
        const uint8_t* at = read;
        uint32_t c = xmlReference(at, end);
        if (!c) {
            *write++ = *read++;
            continue;
        }
        // The form is never longer than the reference it replaces: "&#xN;" takes at least four bytes,
        // and a code point of four UTF-8 bytes at least five digits.
        uint8_t bytes[4];
        uint32_t n;
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';  // white space, never a line end
        if (c < 0x80) {
            bytes[0] = uint8_t(c);
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = uint8_t(0xC0 | c >> 6);
            bytes[1] = uint8_t(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            bytes[0] = uint8_t(0xE0 | c >> 12);
            bytes[1] = uint8_t(0x80 | (c >> 6 & 0x3F));
            bytes[2] = uint8_t(0x80 | (c & 0x3F));
            n = 3;
        } else {
            bytes[0] = uint8_t(0xF0 | c >> 18);
            bytes[1] = uint8_t(0x80 | (c >> 12 & 0x3F));
            bytes[2] = uint8_t(0x80 | (c >> 6 & 0x3F));
            bytes[3] = uint8_t(0x80 | (c & 0x3F));
            n = 4;
        }
        bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        // Only the "&" is copied here; the rest of the reference follows as ordinary bytes in the
        // next rounds. The length test keeps `write` from overtaking `read`.
        if (surrogate || uint32_t(at - read) < n) {
            *write++ = *read++;
            continue;
        }
        std::memcpy(write, bytes, n);
        write += n;
        // Reading goes on behind the reference, so its result is not decoded again: "&amp;lt;"
        // becomes "&lt;", not "<".
        read = at;
    }
    return uint32_t(write - text);
}
