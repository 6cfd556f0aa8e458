// The XML of a book's navigation documents (the EPUB 3 nav, the NCX, the package) read one piece
// at a time: a start, end or empty tag with its local name, or the text between tags; comments,
// declarations and processing instructions are passed over. Nothing is allocated; every pointer points
// into the caller's bytes.
#pragma once

#include <cstdint>

namespace book_xml {

inline bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline uint8_t lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// One piece of an XML document: a tag (start, end or empty) or the text between tags.
struct Piece {
    bool isTag = false, isEnd = false;
    const uint8_t* name = nullptr;  // local name, without a prefix
    uint32_t nameLength = 0;
    const uint8_t* begin = nullptr;  // the whole piece
    const uint8_t* end = nullptr;
};

// The next piece from p on; false at the end or at a tag cut off by it.
bool nextPiece(const uint8_t*& p, const uint8_t* end, Piece& piece);

// Whether the piece's local name is `name`, letter case ignored.
bool named(const Piece& piece, const char* name);

// The value of an attribute (its full name, prefix included, letter case ignored).
bool attribute(const Piece& piece, const char* name, const uint8_t** value, uint32_t* length);

// Whether a space-separated list holds the word.
bool hasToken(const uint8_t* list, uint32_t length, const char* word);

}  // namespace book_xml
