/*
 * Splits markup into tags and the text between them, and answers questions about a tag's name and
 * attributes. nextPiece moves p past the piece it returns, and named and attribute then look at
 * that piece. Pieces and values point into the caller's bytes and aren't copied or decoded, so
 * those bytes must outlive them.
 */
#include "import/containers/book_xml.h"

#include <cstring>

#include "import/xml_scan.h"

namespace book_xml {

// The next piece from p on; comments, declarations and processing instructions are passed over.
bool nextPiece(const uint8_t*& p, const uint8_t* end, Piece& piece) {
    while (p < end) {
        if (*p != '<') {
            const auto* lt = static_cast<const uint8_t*>(std::memchr(p, '<', size_t(end - p)));
            piece = Piece();
            piece.begin = p;
            piece.end = p = lt ? lt : end;
            return true;
        }
        if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            const uint8_t* q = p + 4;
            while (q + 3 <= end && std::memcmp(q, "-->", 3) != 0) q++;
            p = q + 3 <= end ? q + 3 : end;
            continue;
        }
        const uint8_t* q = xmlTagEnd(p, end);
        // A tag that doesn't end stops the walk, so callers keep what they gathered before it.
        if (!q) return false;
        const uint8_t* start = p + 1;
        piece = Piece();
        piece.begin = p;
        piece.end = q + 1;
        p = q + 1;
        if (*start == '?' || *start == '!') continue;
        piece.isTag = true;
        piece.isEnd = *start == '/';
        if (piece.isEnd) start++;
        const uint8_t* nameEnd = start;
        while (nameEnd < q && !isSpace(*nameEnd) && *nameEnd != '/') nameEnd++;
        // The name starts after the last colon, so ncx:navPoint is matched as navPoint.
        const uint8_t* local = start;
        for (const uint8_t* c = start; c < nameEnd; c++)
            if (*c == ':') local = c + 1;
        piece.name = local;
        piece.nameLength = uint32_t(nameEnd - local);
        return true;
    }
    return false;
}

bool named(const Piece& piece, const char* name) {
    uint32_t n = uint32_t(std::strlen(name));
    if (piece.nameLength != n) return false;
    for (uint32_t i = 0; i < n; i++)
        if (lower(piece.name[i]) != lower(uint8_t(name[i]))) return false;
    return true;
}

// The value of an attribute (its full name, prefix included, letter case ignored).
bool attribute(const Piece& piece, const char* name, const uint8_t** value, uint32_t* length) {
    uint32_t n = uint32_t(std::strlen(name));
    // The piece must be a tag, since a text piece has no name to start from. The closing '>' is
    // left out of the range.
    const uint8_t* p = piece.name + piece.nameLength;
    const uint8_t* end = piece.end - 1;
    while (p < end) {
        while (p < end && (isSpace(*p) || *p == '/')) p++;
        const uint8_t* nameStart = p;
        while (p < end && !isSpace(*p) && *p != '=' && *p != '/') p++;
        uint32_t nameLength = uint32_t(p - nameStart);
        while (p < end && isSpace(*p)) p++;
        if (p == end || *p != '=') {
            if (nameLength == 0 && p < end) p++;
            continue;
        }
        p++;
        while (p < end && isSpace(*p)) p++;
        const uint8_t* v = p;
        const uint8_t* e;
        if (p < end && (*p == '"' || *p == '\'')) {
            // Inside quotes blanks, '/' and '=' belong to the value. Without a closing quote it
            // runs to the end of the tag.
            uint8_t quote = *p++;
            v = p;
            while (p < end && *p != quote) p++;
            e = p;
            if (p < end) p++;
        } else {
            while (p < end && !isSpace(*p)) p++;
            e = p;
        }
        // Values of other attributes are read in full before the names are compared, so that
        // title="a href=b" doesn't pass for an href.
        bool same = nameLength == n;
        for (uint32_t i = 0; same && i < n; i++) same = lower(nameStart[i]) == lower(uint8_t(name[i]));
        if (same) {
            *value = v;
            *length = uint32_t(e - v);
            return true;
        }
    }
    return false;
}

// Whether a space-separated list holds the word.
bool hasToken(const uint8_t* list, uint32_t length, const char* word) {
    uint32_t n = uint32_t(std::strlen(word));
    uint32_t i = 0;
    while (i < length) {
        while (i < length && isSpace(list[i])) i++;
        uint32_t start = i;
        while (i < length && !isSpace(list[i])) i++;
        // Whole words are compared, with letter case: "landmarks toc" holds toc, "tocs" and "TOC"
        // don't.
        if (i - start == n && std::memcmp(list + start, word, n) == 0) return true;
    }
    return false;
}

}  // namespace book_xml
