// The benchmark inputs, made once per run from the real Russian texts of the corpus: about 10 MB of
// Windows-1251 text (200 KB with TEVRANO_BENCH_SMALL set, as CI runs it), the same text in code page
// 866, KOI8-R and UTF-8 (made with the program's own tables, inverted), with LF line ends, in UTF-16,
// as HTML and FictionBook 2, and as the display text with its line table in the widths of a real
// 16-pixel font; besides, an RTF document of the same size made of the Russian RTF documents of the
// corpus, their bodies repeated under one header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/view_state.h"

struct BenchInputs {
    std::string cp1251, cp866, koi8r, utf8;  // the raw text, CR LF line ends, hard-wrapped
    std::string lf;                          // the Windows-1251 text with LF line ends
    std::string utf16;                       // the UTF-8 text as UTF-16LE, after its mark
    std::string html, fb2;                   // markup made from the same paragraphs, Windows-1251
    std::string plain;                       // the reflowed paragraphs, as the RTF reader gives text
    std::string rtf;                         // the RTF bodies of LibreOffice and AbiWord, repeated
    std::string display;                     // reflowed: the raw text in Windows-1251
    std::u16string displayUnits;             // what the view shows: the display text in UTF-16
    std::string emptyLines;                  // as many bytes of CR LF alone: one empty line each
    std::u16string emptyLineUnits;           // the same in UTF-16 units
    std::string ampersands;                  // as many bytes of "&" alone, each looked up as an entity
    // DejaVu Sans, 16-pixel characters, measured under Wine: the pages of the Windows-1251 characters
    // (widthPages, in the page order of widths.page), the others not measured.
    std::vector<int32_t> widthPages;
    CharWidths widths;
    uint32_t textWidth = 0;  // a 1920-pixel view less its margins
};

const BenchInputs& benchInputs();

// A Windows-1251 text in UTF-8.
std::string utf8FromCp1251(const std::string& text);

// An RTF document of at least `bytes` bytes, made as the `rtf` input is (the open benchmark of the
// Win32 build makes its own).
std::string benchRtf(size_t bytes);

// The first bytes of a text, as the loader samples it.
std::string samplePrefix(const std::string& text);
