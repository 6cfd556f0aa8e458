// The records of the view font's widths cache (view/char_widths_win.h), which the program keeps in
// viewHandles.widths: the pages measured with the view font, the fallback fonts, the text's
// characters and the installed faces a missing character is looked for in.
#pragma once

#include <windows.h>

#include <cstdint>

#include "view/view_state.h"

constexpr uint32_t kWidthPages = 256;
constexpr uint8_t kMostFallbacks = 32;

// One page of the cache: the widths (what viewHandles.charWidths points to), the drawing font of each unit
// (null while every unit is drawn with the view font), and the units the view font lacks whose fallback has
// not been looked for yet.
struct CachePage {
    int32_t widths[256];
    uint8_t* fonts;
    uint32_t unresolved[8];
};

// The text's characters: the units it holds as bits (8 KB), and its code points above U+FFFF; seen is
// the scratch of the walk that finds the units, a byte per unit.
struct TextCharacters {
    uint32_t units[65536 / 32];
    uint32_t* codePoints = nullptr;
    uint32_t codePointCount = 0;
    uint8_t seen[65536];
};

struct Fallback {
    HFONT font;
    int32_t shift;
};

// What is measured with the view font, dropped whole when the font changes.
struct WidthsCache {
    CachePage* pages[kWidthPages] = {};
    PairWidth* pairs = nullptr;      // for the text's code points, in their order
    uint8_t* pairFonts = nullptr;    // the drawing font of each
    uint16_t* pairGlyphs = nullptr;  // and its glyph there
    uint32_t pairCount = 0;
    bool pairsMeasured = false;
    Fallback fallbacks[kMostFallbacks + 1] = {};  // from 1
    uint8_t fallbackCount = 0;
};

// The installed fonts a missing character is looked for in, as face names: a few with many scripts
// first, then every other outline font in the order the system lists them. Found once.
struct FaceList {
    wchar_t (*faces)[LF_FACESIZE] = nullptr;
    uint32_t count = 0, capacity = 0;
    bool listed = false;
};

struct WidthsRecord {
    WidthsCache cache;
    TextCharacters text;
    FaceList faces;
};
