/*
 * Picks the format from the first bytes of a document by a fixed series of tests, from the
 * strictest to the loosest. The RTF signature must stand at the very start; the other tests hop
 * from one "<" to the next inside a window of at most kDetectionWindow bytes. What passes none of
 * them is plain text.
 */
#include <cstring>

#include "import/loader.h"
#include "settings/letter_case_1251.h"

namespace {

const uint8_t kRtfSignature[] = {'{', '\\', 'r', 't', 'f', '1'};
constexpr uint32_t kDeclarationRoom = 7;  // "<?xml" and a white-space byte, and one more
constexpr uint32_t kRootRoom = 12;        // "<FictionBook"
constexpr uint32_t kHtmlTagRoom = 7;      // "<html" and two more

// Whether `text` begins with `word`, letter case aside.
bool sameNoCase(const uint8_t* text, const char* word) {
    // Reads as many bytes as word has, so the caller must know they are there; the room constants
    // serve that.
    auto n = uint32_t(std::strlen(word));
    return compareNoCase1251(text, n, reinterpret_cast<const uint8_t*>(word), n) == 0;
}

inline bool isXmlSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const uint8_t* findByte(const uint8_t* from, const uint8_t* end, uint8_t c) {
    // The check lets the loops pass p + 1 even when p was the last byte.
    return from < end ? static_cast<const uint8_t*>(std::memchr(from, c, size_t(end - from))) : nullptr;
}

// The first "<?" at or after `from`.
const uint8_t* findDeclarationStart(const uint8_t* from, const uint8_t* end) {
    for (const uint8_t* p = findByte(from, end, '<'); p; p = findByte(p + 1, end, '<')) {
        if (p + 1 < end && p[1] == '?') return p;
    }
    return nullptr;
}

bool isFictionBook(const uint8_t* window, const uint8_t* end) {
    const uint8_t* p = findDeclarationStart(window, end);
    while (p && uint32_t(end - p) >= kDeclarationRoom) {
        // The white space at p[5] keeps "<?xml-stylesheet" from passing as the declaration.
        if (sameNoCase(p + 2, "xml") && isXmlSpace(p[5])) {
            for (const uint8_t* q = findByte(p + 1, end, '<'); q; q = findByte(q + 1, end, '<')) {
                if (uint32_t(end - q) >= kRootRoom && sameNoCase(q + 1, "FictionBook")) return true;
            }
            return false;  // one declaration is enough to look behind
        }
        p = findDeclarationStart(p + 1, end);
    }
    return false;
}

bool hasHtmlTag(const uint8_t* window, const uint8_t* end) {
    for (const uint8_t* p = findByte(window, end, '<'); p; p = findByte(p + 1, end, '<')) {
        // Every later "<" is nearer to the end and has even less room.
        if (uint32_t(end - p) < kHtmlTagRoom) return false;
        if (sameNoCase(p + 1, "HTML")) return true;
    }
    return false;
}

bool hasEndTag(const uint8_t* window, const uint8_t* end) {
    for (const uint8_t* p = findByte(window, end, '<'); p; p = findByte(p + 1, end, '<')) {
        if (p + 1 < end && p[1] == '/') return true;
    }
    return false;
}

}  // namespace

DocumentFormat detectFormat(const uint8_t* sample, uint32_t length) {
    if (length >= sizeof kRtfSignature && std::memcmp(sample, kRtfSignature, sizeof kRtfSignature) == 0)
        return RTF;
    const uint8_t* end = sample + (length < kDetectionWindow ? length : kDetectionWindow);
    if (!findByte(sample, end, '<')) return TXT;
    // Must come before the HTML tests: a FictionBook text has end tags too and would pass
    // hasEndTag.
    if (isFictionBook(sample, end)) return FB2;
    if (hasHtmlTag(sample, end)) return HTML;
    // A lone "<", as in "a < b", does not make a text HTML; a "</" does.
    return hasEndTag(sample, end) ? HTML : TXT;
}
