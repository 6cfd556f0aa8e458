// The RTF reader's state (import/rtf_reader.cpp): the group being read and the stack of those around
// it, the code page of its text, the font table, and where the text and the headings go.
#pragma once

#include <cstdint>

#include "import/headings.h"
#include "import/rtf_double_byte.h"

namespace rtf {

// What a group's text is: the document's, nothing (a destination the reader passes over), the font
// table's entries, or an embedded object's, whose only text is its result.
enum Destination : uint8_t { Text, Skip, FontTable, Object };

// The code page of a group's text, as an index: the first two are handled apart, then the double-byte
// sets index kDoubleBytePages from kCpDoubleByte on, and the rest kSingleByteCodePages from kCpTables.
enum : uint8_t {
    kCp1251 = 0,    // Windows-1251
    kCpSymbol,      // the symbol set: the symbol fonts' own characters
    kCpDoubleByte,  // 932 (Shift-JIS: lead bytes 81-9F and E0-FC), 936, 949, 950, 1361 (81-FE)
    kCpTables = kCpDoubleByte + kDoubleBytePageCount,
    kCpDefaultFont = 0xFF,  // the default font's, looked up when a character needs it
};

// A paragraph's outline level as \outlinelevelN gives it (0 the top); none for body text.
constexpr uint8_t kNoOutlineLevel = 0xFF;
constexpr uint8_t kLowestOutlineLevel = 8;  // \outlinelevel9 is body text

struct Group {
    uint8_t destination;
    uint8_t codePage;
    uint16_t unicodeSkip;  // \ucN: the fallback characters after each \uN
    // The paragraph's properties that make it a heading of the contents; \pard resets them.
    uint8_t outlineLevel = kNoOutlineLevel;
    bool inTable = false;  // \intbl: a table's paragraph, never a heading
};

// The font table: font numbers as a tree of their decimal digits, so that a lookup costs as many
// steps as the number has digits. A node's code page is kNoCodePage until an entry gives one.
constexpr uint8_t kNoCodePage = 0xFE;
struct FontNode {
    int32_t child[10];
    uint8_t codePage;
    bool fromCpg;  // given by \cpg, which wins over \fcharset
};

struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    uint8_t* out;
    uint8_t* outStart;
    uint8_t* outEnd;
    uint64_t steps = 0;

    Group group = {Text, kCpDefaultFont, 1};
    Group* stack = nullptr;
    uint32_t depth = 0;      // groups on the stack
    uint32_t stackSize = 0;  // room on the stack
    uint64_t flattened = 0;  // groups entered when the stack could not grow: their state is shared
    bool documentIsFirstGroup = false;
    bool ended = false;

    uint32_t fallbackLeft = 0;   // characters after a \uN still to pass over
    bool starred = false;        // after \*: the next word is a destination to pass over unless known
    uint8_t leadByte = 0;        // the first byte of a double-byte character, waiting for its second
    uint32_t highSurrogate = 0;  // a \uN high surrogate waiting for its low one

    uint8_t documentCodePage = kNoCodePage;  // Windows-1252 until the document names another
    bool ansiCodePageGiven = false;
    int32_t defaultFont = 0;
    uint8_t defaultFontCodePage = kNoCodePage;
    bool defaultFontKnown = false;
    int32_t tableFont = -1;  // the font the table entry being read defines

    FontNode* fonts = nullptr;
    uint32_t fontCount = 0;
    uint32_t fontRoom = 0;

    HeadingList* headings = nullptr;  // where the headings go, when the caller wants them
    uint32_t paragraphStart = 0;      // of the paragraph being read, in the text
};

}  // namespace rtf
