#include "import/rtf_reader.h"

#include <cstdlib>
#include <cstring>

#include "import/cp1251.h"
#include "import/hex_digit.h"
#include "import/rtf_codepages.h"
#include "import/rtf_fonts.h"
#include "import/rtf_double_byte.h"
#include "import/rtf_words.h"

namespace {

using namespace rtf;

// ---- output ----------------------------------------------------------------------------------------

constexpr uint32_t kReplacement = 0xFFFD;

// A character as UTF-8. A full text ends before a character that does not fit whole, and takes
// nothing more after it either.
void put(Reader& r, uint32_t c) {
    uint8_t bytes[4];
    uint32_t n = 0;
    if (c < 0x80) {
        bytes[n++] = uint8_t(c);
    } else if (c < 0x800) {
        bytes[n++] = uint8_t(0xC0 | c >> 6);
        bytes[n++] = uint8_t(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes[n++] = uint8_t(0xE0 | c >> 12);
        bytes[n++] = uint8_t(0x80 | (c >> 6 & 0x3F));
        bytes[n++] = uint8_t(0x80 | (c & 0x3F));
    } else {
        bytes[n++] = uint8_t(0xF0 | c >> 18);
        bytes[n++] = uint8_t(0x80 | (c >> 12 & 0x3F));
        bytes[n++] = uint8_t(0x80 | (c >> 6 & 0x3F));
        bytes[n++] = uint8_t(0x80 | (c & 0x3F));
    }
    if (uint32_t(r.outEnd - r.out) < n) {
        r.outEnd = r.out;
        return;
    }
    std::memcpy(r.out, bytes, n);
    r.out += n;
}

// A high surrogate that no low one followed, or a lead byte without its trail byte, is no character:
// the replacement character shows it.
inline void endPending(Reader& r) {
    if (!r.highSurrogate && !r.leadByte) return;
    r.highSurrogate = r.leadByte = 0;
    put(r, kReplacement);
}

void putParagraphEnd(Reader& r) {
    endPending(r);
    if (r.outEnd - r.out < 2) {  // a full text ends without half a paragraph end
        r.outEnd = r.out;        // nothing more fits after it either
        return;
    }
    *r.out++ = '\r';
    *r.out++ = '\n';
}

// The paragraph that ends here: a heading of the contents when it has an outline level, stands
// outside a table and holds more than blanks. Its title is the paragraph's text, line breaks included.
inline bool isBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void noteHeading(Reader& r) {
    uint8_t level = r.group.outlineLevel;
    if (r.headings && level <= kLowestOutlineLevel && !r.group.inTable) {
        // The title ends at its last character that is no blank nor a line break.
        auto end = uint32_t(r.out - r.outStart);
        while (end > r.paragraphStart && isBlank(r.outStart[end - 1])) --end;
        if (end > r.paragraphStart)
            addHeading(*r.headings, r.paragraphStart, end - r.paragraphStart, uint8_t(level + 1));
    }
    r.paragraphStart = uint32_t(r.out - r.outStart);
}

void endParagraph(Reader& r) {
    noteHeading(r);
    putParagraphEnd(r);
    r.paragraphStart = uint32_t(r.out - r.outStart);
}

// A character of the text, once decoded: carriage returns and line feeds that escapes spell are no
// paragraph ends (the control words are), and a zero is a space.
void putDecoded(Reader& r, uint32_t c) {
    if (c == '\r' || c == '\n') return;
    put(r, c ? c : ' ');
}

// A UTF-16 unit of \uN or a named character: a surrogate pair is one character, a lone surrogate
// the replacement character.
void putUnicode(Reader& r, uint32_t unit) {
    if (r.leadByte) endPending(r);
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        uint32_t high = r.highSurrogate;
        r.highSurrogate = 0;
        putDecoded(r, high ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : kReplacement);
        return;
    }
    endPending(r);
    if (unit >= 0xD800 && unit <= 0xDBFF)
        r.highSurrogate = unit;
    else
        putDecoded(r, unit);
}

// Code page 932's half-width katakana, single bytes A1-DF: U+FF61 on.
constexpr uint8_t kFirstKatakana = 0xA1, kLastKatakana = 0xDF;
constexpr uint32_t kHalfWidthKatakana = 0xFF61;

inline bool isDoubleByte(uint8_t codePage) { return codePage >= kCpDoubleByte && codePage < kCpTables; }

bool isLeadByte(uint8_t codePage, uint8_t c) {
    if (codePage == kCpDoubleByte) return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return c >= 0x81 && c <= 0xFE;
}

// A byte of the text in the group's code page, written or escaped as \'xx.
void putByte(Reader& r, uint8_t c) {
    if (r.highSurrogate) endPending(r);
    uint8_t codePage = groupCodePage(r);
    if (r.leadByte) {  // the trail byte: with its lead byte, one character
        uint16_t unit = isDoubleByte(codePage)
                            ? doubleByteCharacter(kDoubleBytePages[codePage - kCpDoubleByte], r.leadByte, c)
                            : 0;
        r.leadByte = 0;
        putDecoded(r, unit ? unit : kReplacement);
        return;
    }
    if (c < 0x80 && codePage != kCpSymbol) {
        putDecoded(r, c);
    } else if (codePage == kCp1251) {
        putDecoded(r, kUnicodeOf1251.unit[c] ? kUnicodeOf1251.unit[c] : kReplacement);
    } else if (codePage == kCpSymbol) {
        putDecoded(r, c <= ' ' ? c : 0xF000 + c);  // the symbol font's own characters
    } else if (codePage >= kCpTables) {
        putDecoded(r, kSingleByteCodePages[codePage - kCpTables].unit[c - 0x80]);
    } else if (codePage == kCpDoubleByte && c >= kFirstKatakana && c <= kLastKatakana) {
        putDecoded(r, kHalfWidthKatakana + (c - kFirstKatakana));
    } else if (isLeadByte(codePage, c)) {
        r.leadByte = c;
    } else {
        put(r, kReplacement);  // a byte of a double-byte set that starts no character
    }
}

// ---- groups ----------------------------------------------------------------------------------------

void enterGroup(Reader& r) {
    ++r.steps;
    r.fallbackLeft = 0;
    r.starred = false;
    if (r.flattened == 0 && r.depth == r.stackSize) {
        uint32_t room = r.stackSize ? r.stackSize * 2 : 64;
        Group* grown = room > r.stackSize
                           ? static_cast<Group*>(std::realloc(r.stack, size_t(room) * sizeof(Group)))
                           : nullptr;
        if (grown) {
            r.steps += r.depth;
            r.stack = grown;
            r.stackSize = room;
        }
    }
    if (r.flattened == 0 && r.depth < r.stackSize) {
        r.stack[r.depth++] = r.group;
    } else {
        ++r.flattened;  // out of memory: the text goes on in the outer group's state
    }
}

void leaveGroup(Reader& r) {
    ++r.steps;
    r.fallbackLeft = 0;
    r.starred = false;
    if (r.flattened) {
        --r.flattened;
        return;
    }
    if (r.depth == 0) return;  // a brace that closes nothing
    // The document's last paragraph ends with the document, in the document's paragraph state.
    bool documentEnds = r.depth == 1 && r.documentIsFirstGroup;
    if (documentEnds) noteHeading(r);
    bool leftFontTable = r.group.destination == FontTable;
    r.group = r.stack[--r.depth];
    if (leftFontTable && r.group.destination != FontTable) r.tableFont = -1;
    // The document is its first group: what follows it is no part of it.
    if (documentEnds) r.ended = true;
}

// ---- control words (the table of those the reader knows is import/rtf_words.h) ---------------------

void skipBinary(Reader& r, bool hasValue, int32_t value) {
    if (!hasValue || value <= 0) return;
    auto left = uint64_t(r.end - r.at);
    r.at += uint64_t(value) < left ? uint32_t(value) : left;
}

// A control word in the document's text.
void textWord(Reader& r, const RtfWord& w, bool hasValue, int32_t value) {
    switch (w.action) {
    case Paragraph:
        if (w.value == kEndsParagraph)
            endParagraph(r);
        else
            putParagraphEnd(r);
        break;
    case ParagraphDefaults:
        r.group.outlineLevel = kNoOutlineLevel;
        r.group.inTable = false;
        break;
    case InTable: r.group.inTable = true; break;
    case OutlineLevel:
        r.group.outlineLevel =
            hasValue && value >= 0 && value <= kLowestOutlineLevel ? uint8_t(value) : kNoOutlineLevel;
        break;
    case Tab:  // every table cell ends in a tab too, and a row as a paragraph
        endPending(r);
        put(r, '\t');
        break;
    case Char: putUnicode(r, w.value); break;
    case Unicode:
        if (!hasValue) break;
        putUnicode(r, uint32_t(value) & 0xFFFF);
        r.fallbackLeft = r.group.unicodeSkip;
        break;
    case Font:
        if (hasValue) r.group.codePage = codePageOfFont(r, value);
        break;
    case Plain: r.group.codePage = kCpDefaultFont; break;
    case SkipGroup: r.group.destination = Skip; break;
    case EmbeddedObject: r.group.destination = Object; break;
    default: break;
    }
}

// A control word: the fallback count, the document's character set, its default font and font table
// hold wherever they stand; the rest by the destination. \bin's data is passed over in every one.
void word(Reader& r, const uint8_t* name, uint32_t length, bool hasValue, int32_t value) {
    const RtfWord* w = findRtfWord(name, length);
    if (w && w->action == Binary) skipBinary(r, hasValue, value);
    if (r.group.destination == Text && r.fallbackLeft) {  // a fallback character: passed over
        --r.fallbackLeft;
        return;
    }
    if (r.starred) {  // of the destinations marked so, the reader knows the field result's only
        r.starred = false;
        if (!w || w->action != Result) {
            r.group.destination = Skip;
            return;
        }
    }
    if (!w) return;  // words the reader does not know are ignored
    switch (w->action) {
    case UnicodeSkip:
        if (hasValue) r.group.unicodeSkip = uint16_t(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
        return;
    case AnsiCodePage: {
        uint8_t codePage = hasValue ? codePageOfNumber(value) : kNoCodePage;
        if (codePage != kNoCodePage) {
            r.documentCodePage = codePage;
            r.ansiCodePageGiven = true;
            r.defaultFontKnown = false;
        }
        return;
    }
    case CharsetName:
        if (!r.ansiCodePageGiven) {
            r.documentCodePage = tableIndexOf(w->value);
            r.defaultFontKnown = false;
        }
        return;
    case DefaultFont:
        if (hasValue) r.defaultFont = value;
        r.defaultFontKnown = false;
        return;
    case Fonts:
        if (r.group.destination == Text) r.group.destination = FontTable;
        return;
    default: break;
    }
    switch (r.group.destination) {
    case Text: textWord(r, *w, hasValue, value); break;
    case FontTable:
        if (w->action == Font && hasValue) r.tableFont = value;
        if (w->action == FontCharset && hasValue) setFontCodePage(r, codePageOfCharset(value), false);
        if (w->action == FontCodePage && hasValue) setFontCodePage(r, codePageOfNumber(value), true);
        if (w->action == SkipGroup || w->action == EmbeddedObject) r.group.destination = Skip;
        break;
    case Object:
        if (w->action == Result) r.group.destination = Text;
        if (w->action == SkipGroup || w->action == EmbeddedObject) r.group.destination = Skip;
        break;
    default: break;
    }
}

inline bool isLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// A character of the text (a byte, an escaped byte, a symbol's character): passed over when it is a
// fallback, dropped outside the document's text.
bool textCharacterWanted(Reader& r) {
    if (r.group.destination != Text) return false;
    if (r.fallbackLeft) {
        --r.fallbackLeft;
        return false;
    }
    return true;
}

// After a backslash: a control word with its value and delimiter, or a control symbol.
void control(Reader& r) {
    if (r.at == r.end) return;
    uint8_t c = *r.at;
    if (isLetter(c)) {
        const uint8_t* name = r.at;
        while (r.at < r.end && isLetter(*r.at)) ++r.at;
        auto length = uint32_t(r.at - name);
        bool negative = r.at + 1 < r.end && r.at[0] == '-' && isDigit(r.at[1]);
        if (negative) ++r.at;
        bool hasValue = r.at < r.end && isDigit(*r.at);
        int64_t value = 0;
        while (r.at < r.end && isDigit(*r.at)) {
            if (value <= INT32_MAX) value = value * 10 + (*r.at - '0');
            ++r.at;
        }
        if (value > INT32_MAX) value = INT32_MAX;
        if (negative) value = -value;
        if (r.at < r.end && *r.at == ' ') ++r.at;
        word(r, name, length, hasValue, int32_t(value));
        return;
    }
    ++r.at;
    switch (c) {
    case '\'': {
        int byte = -1;
        for (int i = 0; i < 2 && r.at < r.end && hexDigit(*r.at) >= 0; ++i, ++r.at)
            byte = (byte < 0 ? 0 : byte * 16) + hexDigit(*r.at);
        if (byte >= 0 && textCharacterWanted(r)) putByte(r, uint8_t(byte));
        break;
    }
    case '\\':
    case '{':
    case '}':
        if (textCharacterWanted(r)) putByte(r, c);
        break;
    case '~':
        if (textCharacterWanted(r)) putUnicode(r, 0x00A0);
        break;
    case '_':
        if (textCharacterWanted(r)) putUnicode(r, 0x2011);
        break;
    case '\r':
    case '\n':
        if (textCharacterWanted(r)) endParagraph(r);
        break;
    case '*': r.starred = true; break;
    default:  // optional hyphens, index and formula marks, symbols unknown
        if (r.group.destination == Text && r.fallbackLeft) --r.fallbackLeft;
        break;
    }
}

// The bytes that end a run of plain text: a backslash, a brace, a line end (no text in RTF), a zero
// and every byte of the upper half, which is a character of the group's code page. A run passed over
// ends at the first three.
struct StopTable {
    bool stop[256];
};
enum StopKind { InText, PassedOver };
constexpr StopTable makeStops(StopKind kind) {
    StopTable t = {};
    t.stop[uint8_t('\\')] = t.stop[uint8_t('{')] = t.stop[uint8_t('}')] = true;
    if (kind == PassedOver) return t;
    t.stop[uint8_t('\r')] = t.stop[uint8_t('\n')] = t.stop[0] = true;
    for (int c = 0x80; c < 256; ++c) t.stop[c] = true;
    return t;
}
constexpr StopTable kStopsInText = makeStops(InText);
constexpr StopTable kStopsPassedOver = makeStops(PassedOver);

const uint8_t* runEnd(const uint8_t* at, const uint8_t* end, const StopTable& stops) {
    while (at < end && !stops.stop[*at]) ++at;
    return at;
}

// Plain ASCII bytes of the document's text, copied as they stand.
void copyRun(Reader& r) {
    const uint8_t* from = r.at;
    r.at = runEnd(r.at, r.end, kStopsInText);
    size_t n = size_t(r.at - from), room = size_t(r.outEnd - r.out);
    if (n > room) n = room;  // the text is full: the rest is lost
    std::memcpy(r.out, from, n);
    r.out += n;
}

void read(Reader& r) {
    while (r.at < r.end && !r.ended) {
        ++r.steps;
        uint8_t c = *r.at;
        if (c == '\\') {
            ++r.at;
            control(r);
        } else if (c == '{') {
            ++r.at;
            enterGroup(r);
        } else if (c == '}') {
            ++r.at;
            leaveGroup(r);
        } else if (c == '\r' || c == '\n') {
            ++r.at;
        } else if (r.group.destination != Text) {
            r.at = runEnd(r.at + 1, r.end, kStopsPassedOver);
        } else if (r.fallbackLeft || r.leadByte || c == 0 || c >= 0x80 || groupCodePage(r) == kCpSymbol) {
            ++r.at;
            if (textCharacterWanted(r)) putByte(r, c);
        } else {
            endPending(r);
            copyRun(r);
        }
    }
}

}  // namespace

uint32_t readRtfText(const uint8_t* rtf, uint32_t length, uint8_t* text, uint32_t capacity, uint64_t* steps,
                     HeadingList* headings) {
    Reader r;
    r.headings = headings;
    r.at = rtf;
    r.end = rtf + length;
    r.out = r.outStart = text;
    r.outEnd = text + capacity;
    r.documentIsFirstGroup = length > 0 && rtf[0] == '{';
    r.documentCodePage = tableIndexOf(1252);
    read(r);
    endPending(r);
    noteHeading(r);  // the last paragraph, when no paragraph end closed it
    std::free(r.stack);
    std::free(r.fonts);
    // The last paragraph's end is no line of its own: the text ends with the paragraph.
    if (r.out - r.outStart >= 2 && r.out[-2] == '\r' && r.out[-1] == '\n') r.out -= 2;
    if (steps) *steps = r.steps + uint64_t(r.at - rtf);
    return uint32_t(r.out - r.outStart);
}
