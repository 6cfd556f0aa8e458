/*
 * Walks the markup from one "<" to its next ">" and stops at the first tag that yields a non-empty
 * language. Elements give it from the text behind them, an html tag from its attributes. Both ways
 * end in one bounded copy, so the caller's buffer needs kDeclaredLanguageSize bytes and is
 * terminated even when nothing is found.
 */
#include "import/declared_language.h"

#include <cstring>

namespace {

bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the bytes from p on begin with the word, in either case of its ASCII letters.
bool sameLetters(const uint8_t* p, const uint8_t* end, const char* word) {
    // Only the input is folded to lower case, so the word itself must be given in lower case.
    for (; *word; ++p, ++word) {
        if (p == end) return false;
        uint8_t c = *p >= 'A' && *p <= 'Z' ? uint8_t(*p + ('a' - 'A')) : *p;
        if (c != uint8_t(*word)) return false;
    }
    return true;
}

bool tagByte(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Whether [p, end) is the name, in either case.
bool isName(const uint8_t* p, const uint8_t* end, const char* name) {
    // Comparing lengths first keeps "language" from passing as "lang".
    return uint32_t(end - p) == std::strlen(name) && sameLetters(p, end, name);
}

// Copies the tag that starts at p, after any white space.
void copyTag(const uint8_t* p, const uint8_t* end, char* tag) {
    while (p < end && isSpace(*p)) ++p;
    uint32_t n = 0;
    // Room for the terminator is kept; "en-US" is copied whole, while "en;q" stops at the
    // semicolon and gives "en".
    for (; p < end && tagByte(*p) && n + 1 < kDeclaredLanguageSize; ++p) tag[n++] = char(*p);
    tag[n] = 0;
}

// The value of the lang or xml:lang attribute inside the tag [p, close).
bool attributeTag(const uint8_t* p, const uint8_t* close, char* tag) {
    for (; p < close; ++p) {
        // An attribute name has to follow white space, so the end of "hreflang" does not match.
        if (!isSpace(*p)) continue;
        const uint8_t* name = p + 1;
        if (sameLetters(name, close, "xml:lang")) {
            name += 8;
        } else if (sameLetters(name, close, "lang")) {
            name += 4;
        } else {
            continue;
        }
        while (name < close && (*name == ' ' || *name == '\t')) ++name;
        // This also turns away longer names: in "language=" a "u" follows the four letters
        // matched.
        if (name == close || *name != '=') continue;
        ++name;
        while (name < close && (*name == ' ' || *name == '\t')) ++name;
        if (name < close && (*name == '"' || *name == '\'')) ++name;
        copyTag(name, close, tag);
        return tag[0] != 0;
    }
    return false;
}

}  // namespace

void findDeclaredLanguage(const uint8_t* bytes, uint32_t length, char* tag) {
    tag[0] = 0;
    const uint8_t* end = bytes + length;
    const uint8_t* p = bytes;
    while (p < end) {
        const auto* open = static_cast<const uint8_t*>(std::memchr(p, '<', size_t(end - p)));
        if (!open) return;
        const auto* close = static_cast<const uint8_t*>(std::memchr(open, '>', size_t(end - open)));
        if (!close) return;
        const uint8_t* name = open + 1;
        // A closing tag such as "</lang>" gets an empty name here, because the slash ends it at
        // once, and matches nothing.
        const uint8_t* nameEnd = name;
        while (nameEnd < close && !isSpace(*nameEnd) && *nameEnd != '/') ++nameEnd;
        if (isName(name, nameEnd, "lang") || isName(name, nameEnd, "dc:language")) {
            copyTag(close + 1, end, tag);
            // An empty element leaves the tag empty, and the search goes on behind it.
            if (tag[0]) return;
        } else if (isName(name, nameEnd, "html") && attributeTag(nameEnd, close, tag)) {
            return;
        }
        p = close + 1;
    }
}
