// The control words the RTF reader acts on and what each does, with the index that finds a word by
// its name: a hash table made at compile time, probed in a few steps, so that an unknown word (most of
// a document's words) ends soon. Words not in the table are ignored by the reader. Pure tables; no
// memory is owned.
#pragma once

#include <cstdint>
#include <cstring>

// What a control word does. Paragraph, Tab and Char put text; Unicode and UnicodeSkip are \uN and
// \ucN; Binary is \bin's data; Font to CharsetName set code pages (of the group, a font table entry,
// the document); SkipGroup, Fonts, EmbeddedObject and Result change the group's destination;
// ParagraphDefaults, InTable and OutlineLevel are the paragraph's properties the contents look at.
enum RtfAction : uint8_t {
    Paragraph,  // value kEndsParagraph: the paragraph ends; kBreaksLine: a line or page break inside it
    Tab,
    Char,
    Unicode,
    UnicodeSkip,
    Binary,
    Font,
    DefaultFont,
    Plain,
    FontCharset,
    FontCodePage,
    AnsiCodePage,
    CharsetName,
    SkipGroup,
    Fonts,
    EmbeddedObject,
    Result,
    ParagraphDefaults,
    InTable,
    OutlineLevel,
};

constexpr uint16_t kEndsParagraph = 0, kBreaksLine = 1;

struct RtfWord {
    const char* name;
    RtfAction action;
    uint16_t value;  // the character of Char, the code page of CharsetName, the kind of Paragraph
};

// In the order of their names, for the reader's eye; they are found through kRtfWordIndex.
inline constexpr RtfWord kRtfWords[] = {
    {"annotation", SkipGroup, 0},
    {"ansi", CharsetName, 1252},
    {"ansicpg", AnsiCodePage, 0},
    {"atnauthor", SkipGroup, 0},
    {"atndate", SkipGroup, 0},
    {"atnid", SkipGroup, 0},
    {"atnref", SkipGroup, 0},
    {"atrfend", SkipGroup, 0},
    {"atrfstart", SkipGroup, 0},
    {"bin", Binary, 0},
    {"bkmkend", SkipGroup, 0},
    {"bkmkstart", SkipGroup, 0},
    {"bullet", Char, 0x2022},
    {"cell", Tab, 0},
    {"colortbl", SkipGroup, 0},
    {"cpg", FontCodePage, 0},
    {"datafield", SkipGroup, 0},
    {"deff", DefaultFont, 0},
    {"emdash", Char, 0x2014},
    {"emspace", Char, 0x2003},
    {"endash", Char, 0x2013},
    {"enspace", Char, 0x2002},
    {"f", Font, 0},
    {"fcharset", FontCharset, 0},
    {"filetbl", SkipGroup, 0},
    {"fldinst", SkipGroup, 0},
    {"fldrslt", Result, 0},
    {"fonttbl", Fonts, 0},
    {"footer", SkipGroup, 0},
    {"footerf", SkipGroup, 0},
    {"footerl", SkipGroup, 0},
    {"footerr", SkipGroup, 0},
    {"footnote", SkipGroup, 0},
    {"header", SkipGroup, 0},
    {"headerf", SkipGroup, 0},
    {"headerl", SkipGroup, 0},
    {"headerr", SkipGroup, 0},
    {"info", SkipGroup, 0},
    {"intbl", InTable, 0},
    {"ldblquote", Char, 0x201C},
    {"line", Paragraph, kBreaksLine},
    {"listoverridetable", SkipGroup, 0},
    {"listtable", SkipGroup, 0},
    {"lquote", Char, 0x2018},
    {"mac", CharsetName, 10000},
    {"nestcell", Tab, 0},
    {"nonshppict", SkipGroup, 0},
    {"object", EmbeddedObject, 0},
    {"outlinelevel", OutlineLevel, 0},
    {"page", Paragraph, kBreaksLine},
    {"par", Paragraph, kEndsParagraph},
    {"pard", ParagraphDefaults, 0},
    {"pc", CharsetName, 437},
    {"pca", CharsetName, 850},
    {"pict", SkipGroup, 0},
    {"plain", Plain, 0},
    {"pn", SkipGroup, 0},
    {"pntxta", SkipGroup, 0},
    {"pntxtb", SkipGroup, 0},
    {"qmspace", Char, 0x2005},
    {"rdblquote", Char, 0x201D},
    {"result", Result, 0},
    {"revtbl", SkipGroup, 0},
    {"row", Paragraph, 0},
    {"rquote", Char, 0x2019},
    {"rsidtbl", SkipGroup, 0},
    {"rxe", SkipGroup, 0},
    {"sect", Paragraph, 0},
    {"stylesheet", SkipGroup, 0},
    {"tab", Tab, 0},
    {"tc", SkipGroup, 0},
    {"template", SkipGroup, 0},
    {"txe", SkipGroup, 0},
    {"u", Unicode, 0},
    {"uc", UnicodeSkip, 0},
    {"xe", SkipGroup, 0},
};

// The words by a hash of their names, made at compile time: a slot holds a word's index + 1, or 0.
inline constexpr uint32_t kRtfWordCount = sizeof kRtfWords / sizeof kRtfWords[0];
inline constexpr uint32_t kRtfWordSlots = 256;  // a quarter or so in use, so that an unknown word ends soon

template <typename Byte> constexpr uint32_t rtfWordHash(const Byte* name, uint32_t length) {
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < length; ++i) h = (h ^ uint8_t(name[i])) * 16777619u;
    return h;
}

struct RtfWordIndex {
    uint8_t slot[kRtfWordSlots];
    uint8_t length[kRtfWordCount];
};

constexpr RtfWordIndex makeRtfWordIndex() {
    RtfWordIndex index = {};
    for (uint32_t w = 0; w < kRtfWordCount; ++w) {
        uint32_t n = 0;
        while (kRtfWords[w].name[n]) ++n;
        index.length[w] = uint8_t(n);
        uint32_t at = rtfWordHash(kRtfWords[w].name, n) % kRtfWordSlots;
        while (index.slot[at]) at = (at + 1) % kRtfWordSlots;
        index.slot[at] = uint8_t(w + 1);
    }
    return index;
}
inline constexpr RtfWordIndex kRtfWordIndex = makeRtfWordIndex();
static_assert(kRtfWordCount < kRtfWordSlots / 2, "the index needs room to stay fast");

inline const RtfWord* findRtfWord(const uint8_t* name, uint32_t length) {
    for (uint32_t at = rtfWordHash(name, length) % kRtfWordSlots; kRtfWordIndex.slot[at];
         at = (at + 1) % kRtfWordSlots) {
        uint32_t w = kRtfWordIndex.slot[at] - 1u;
        if (kRtfWordIndex.length[w] == length && std::memcmp(kRtfWords[w].name, name, length) == 0)
            return &kRtfWords[w];
    }
    return nullptr;
}
