#include "import/rtf_fonts.h"

#include <cstdlib>

#include "import/rtf_codepages.h"

namespace rtf {

uint8_t tableIndexOf(uint32_t number) {
    for (uint32_t i = 0; i < kSingleByteCodePageCount; ++i) {
        if (kSingleByteCodePages[i].number == number) return uint8_t(kCpTables + i);
    }
    return kNoCodePage;
}

// A Windows code page number (\ansicpg, \cpg) as an index; kNoCodePage for one the reader lacks.
uint8_t codePageOfNumber(int32_t number) {
    switch (number) {
    case 1251: return kCp1251;
    case 42: return kCpSymbol;
    case 932: return kCpDoubleByte;
    case 936: return kCpDoubleByte + 1;
    case 949: return kCpDoubleByte + 2;
    case 950: return kCpDoubleByte + 3;
    case 1361: return kCpDoubleByte + 4;
    default: return number > 0 ? tableIndexOf(uint32_t(number)) : kNoCodePage;
    }
}

// A font's character set (\fcharset) as a code page index. The default set (1) is the system's ANSI
// code page and the OEM set (255) its OEM code page: 1251 and 866 on the systems the program is for.
uint8_t codePageOfCharset(int32_t charset) {
    switch (charset) {
    case 0: return tableIndexOf(1252);
    case 1: return kCp1251;
    case 2: return kCpSymbol;
    case 77: return tableIndexOf(10000);
    case 128: return codePageOfNumber(932);
    case 129: return codePageOfNumber(949);
    case 130: return codePageOfNumber(1361);
    case 134: return codePageOfNumber(936);
    case 136: return codePageOfNumber(950);
    case 161: return tableIndexOf(1253);
    case 162: return tableIndexOf(1254);
    case 163: return tableIndexOf(1258);
    case 177: return tableIndexOf(1255);
    case 178: return tableIndexOf(1256);
    case 186: return tableIndexOf(1257);
    case 204: return kCp1251;
    case 222: return tableIndexOf(874);
    case 238: return tableIndexOf(1250);
    case 254: return tableIndexOf(437);
    case 255: return tableIndexOf(866);
    default: return kNoCodePage;
    }
}

// The font table.

// A new node without children or code page; -1 when memory ran out.
int32_t addFontNode(Reader& r) {
    if (r.fontCount == r.fontRoom) {
        uint32_t room = r.fontRoom ? r.fontRoom * 2 : 16;
        auto* grown = static_cast<FontNode*>(std::realloc(r.fonts, size_t(room) * sizeof(FontNode)));
        if (!grown) return -1;
        r.steps += r.fontCount;
        r.fonts = grown;
        r.fontRoom = room;
    }
    FontNode& node = r.fonts[r.fontCount];
    for (int32_t& child : node.child) child = -1;
    node.codePage = kNoCodePage;
    node.fromCpg = false;
    return int32_t(r.fontCount++);
}

// The node of `font`, made when `make` is set; -1 when it is not there (or cannot be made).
int32_t fontNode(Reader& r, int32_t font, bool make) {
    if (font < 0 || (r.fontCount == 0 && (!make || addFontNode(r) < 0))) return -1;
    uint8_t digits[10];
    int count = 0;
    do {
        digits[count++] = uint8_t(font % 10);
        font /= 10;
    } while (font);
    int32_t node = 0;
    while (count) {
        ++r.steps;
        int d = digits[--count];
        int32_t next = r.fonts[node].child[d];
        if (next < 0) {
            if (!make || (next = addFontNode(r)) < 0) return -1;
            r.fonts[node].child[d] = next;
        }
        node = next;
    }
    return node;
}

void setFontCodePage(Reader& r, uint8_t codePage, bool fromCpg) {
    if (codePage == kNoCodePage) return;
    int32_t node = fontNode(r, r.tableFont, true);
    if (node < 0 || (r.fonts[node].fromCpg && !fromCpg)) return;
    r.fonts[node].codePage = codePage;
    r.fonts[node].fromCpg = fromCpg;
    r.defaultFontKnown = false;
}

// The code page of a font's text: its entry's, or the document's for a font without one.
uint8_t codePageOfFont(Reader& r, int32_t font) {
    int32_t node = fontNode(r, font, false);
    if (node < 0 || r.fonts[node].codePage == kNoCodePage) return r.documentCodePage;
    return r.fonts[node].codePage;
}

uint8_t groupCodePage(Reader& r) {
    if (r.group.codePage != kCpDefaultFont) return r.group.codePage;
    if (!r.defaultFontKnown) {
        r.defaultFontCodePage = codePageOfFont(r, r.defaultFont);
        r.defaultFontKnown = true;
    }
    return r.defaultFontCodePage;
}

}  // namespace rtf
