// The RTF reader's code pages and font table: the code page numbers and character sets a document
// names as the reader's code page indices, and the fonts' code pages, kept as a tree of the font
// numbers' digits.
#pragma once

#include <cstdint>

#include "import/rtf_state.h"

namespace rtf {

uint8_t tableIndexOf(uint32_t number);

// A Windows code page number (\ansicpg, \cpg) as an index; kNoCodePage for one the reader lacks.
uint8_t codePageOfNumber(int32_t number);

// A font's character set (\fcharset) as a code page index. The default set (1) is the system's ANSI
// code page and the OEM set (255) its OEM code page: 1251 and 866 on the systems the program is for.
uint8_t codePageOfCharset(int32_t charset);

// A new node without children or code page; -1 when memory ran out.
int32_t addFontNode(Reader& r);

// The node of `font`, made when `make` is set; -1 when it is not there (or cannot be made).
int32_t fontNode(Reader& r, int32_t font, bool make);

void setFontCodePage(Reader& r, uint8_t codePage, bool fromCpg);

// The code page of a font's text: its entry's, or the document's for a font without one.
uint8_t codePageOfFont(Reader& r, int32_t font);

uint8_t groupCodePage(Reader& r);

}  // namespace rtf
