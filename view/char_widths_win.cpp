#include "view/char_widths_win.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/app_state_win.h"
#include "view/font_cmap.h"
#include "view/unit_rules.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

constexpr uint32_t kMostFaces = 4096;

const wchar_t* const kPreferredFaces[] = {
    L"Segoe UI",        L"Arial",        L"Times New Roman",     L"Segoe UI Symbol", L"Arial Unicode MS",
    L"Microsoft YaHei", L"SimSun",       L"MS Gothic",           L"Malgun Gothic",   L"Nirmala UI",
    L"DejaVu Sans",     L"DejaVu Serif", L"WenQuanYi Micro Hei",
};

bool listedFace(const FaceList& list, const wchar_t* face) {
    for (uint32_t i = 0; i < list.count; ++i)
        if (wcscmp(list.faces[i], face) == 0) return true;
    return false;
}

void addFace(FaceList& list, const wchar_t* face) {
    if (!face[0] || face[0] == L'@' || listedFace(list, face) || list.count >= kMostFaces) return;
    if (list.count == list.capacity) {
        uint32_t capacity = list.capacity ? list.capacity * 2 : 64;
        auto* grown =
            static_cast<wchar_t(*)[LF_FACESIZE]>(realloc(list.faces, capacity * sizeof *list.faces));
        if (!grown) return;
        list.faces = grown;
        list.capacity = capacity;
    }
    wcsncpy(list.faces[list.count], face, LF_FACESIZE - 1);
    list.faces[list.count][LF_FACESIZE - 1] = 0;
    ++list.count;
}

int CALLBACK collectFace(const LOGFONTW* logFont, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
    // Bitmap faces come in a few sizes and scripts only.
    if (!(type & RASTER_FONTTYPE)) addFace(*reinterpret_cast<FaceList*>(lParam), logFont->lfFaceName);
    return 1;
}

void listFaces() {
    FaceList& faces = viewHandles.widths.faces;
    if (faces.listed) return;
    faces.listed = true;
    FaceList installed;
    LOGFONTW query = {};
    query.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(appState.viewDC, &query, collectFace, reinterpret_cast<LPARAM>(&installed), 0);
    for (const wchar_t* face : kPreferredFaces)
        if (listedFace(installed, face)) addFace(faces, face);
    for (uint32_t i = 0; i < installed.count; ++i) addFace(faces, installed.faces[i]);
    free(installed.faces);
}

// A unit worth another font: not a control character, not one that draws nothing, no surrogate half,
// no private use and no noncharacter (no other font draws those as the text meant them).
bool wantsFallback(char16_t unit) {
    if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0)) return false;
    if (isInvisible(unit) || (unit >= 0xD800 && unit <= 0xF8FF)) return false;
    return !(unit >= 0xFDD0 && unit <= 0xFDEF) && unit < 0xFFFE;
}

int32_t ascentOf(HDC dc) {
    TEXTMETRICW metrics = {};
    return GetTextMetricsW(dc, &metrics) ? metrics.tmAscent : 0;
}

// The view font as made, with another face: same height, weight, slant and quality.
HFONT makeFallback(const wchar_t* face) {
    LOGFONTW logFont = {};
    if (!GetObjectW(viewHandles.font, sizeof logFont, &logFont)) return nullptr;
    wcsncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfPitchAndFamily = 0;
    return CreateFontIndirectW(&logFont);
}

// The units of `page` among `wanted` (bits) that the font selected in dc has: their bits cleared
// there, their drawing font and width set.
uint32_t takeUnits(HDC dc, uint32_t page, CachePage& cached, uint32_t wanted[8], uint8_t font) {
    wchar_t units[256];
    WORD glyphs[256];
    uint32_t count = 0;
    for (uint32_t i = 0; i < 256; ++i)
        if (wanted[i / 32] & (1u << (i % 32))) units[count++] = wchar_t(page * 256 + i);
    if (count == 0 ||
        GetGlyphIndicesW(dc, units, int(count), glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return 0;
    uint32_t taken = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (glyphs[k] == 0xFFFF) continue;
        uint32_t i = units[k] & 255;
        INT width = 0;
        if (!GetCharWidth32W(dc, units[k], units[k], &width)) continue;
        if (!cached.fonts) {
            cached.fonts = static_cast<uint8_t*>(calloc(256, 1));
            if (!cached.fonts) return taken;
        }
        cached.fonts[i] = font;
        cached.widths[i] = width;
        wanted[i / 32] &= ~(1u << (i % 32));
        ++taken;
    }
    return taken;
}

bool anyBits(const uint32_t bits[8]) {
    for (int i = 0; i < 8; ++i)
        if (bits[i]) return true;
    return false;
}

// What a fallback font is asked for: `take` gives it what it has of what is still wanted (with font
// number `index`, selected in dc) and returns how many it took; `wanting` is how many are wanted.
using TakeFromFont = uint32_t (*)(HDC dc, uint8_t index, void* context);

// The fallback fonts made so far asked first, then the installed fonts not made yet, until nothing
// is wanted; a font that has nothing of it is not kept.
void askFallbacks(TakeFromFont take, void* context, uint32_t wanting) {
    WidthsCache& cache = viewHandles.widths.cache;
    FaceList& faces = viewHandles.widths.faces;
    HDC dc = appState.viewDC;
    for (uint8_t k = 1; k <= cache.fallbackCount && wanting; ++k) {
        HGDIOBJ before = SelectObject(dc, cache.fallbacks[k].font);
        wanting -= take(dc, k, context);
        SelectObject(dc, before);
    }
    if (!wanting) return;
    listFaces();
    for (uint32_t f = 0; f < faces.count && wanting && cache.fallbackCount < kMostFallbacks; ++f) {
        HFONT font = makeFallback(faces.faces[f]);
        if (!font) continue;
        HGDIOBJ before = SelectObject(dc, font);
        auto index = uint8_t(cache.fallbackCount + 1);
        uint32_t taken = take(dc, index, context);
        int32_t fallbackAscent = taken ? ascentOf(dc) : 0;
        SelectObject(dc, before);
        if (!taken) {
            DeleteObject(font);
            continue;
        }
        wanting -= taken;
        cache.fallbacks[index] = Fallback{font, ascentOf(dc) - fallbackAscent};
        cache.fallbackCount = index;
    }
}

struct WantedUnits {
    uint32_t page;
    CachePage* cached;
    uint32_t bits[8];
};

uint32_t bitCount(const uint32_t bits[8]) {
    uint32_t n = 0;
    for (int i = 0; i < 8; ++i)
        for (uint32_t b = bits[i]; b; b &= b - 1) ++n;
    return n;
}

// The text's units of `page` that the view font lacks, looked for in the fallback fonts.
void resolveFallbacks(uint32_t page, CachePage& cached) {
    TextCharacters& characters = viewHandles.widths.text;
    WantedUnits wanted{page, &cached, {}};
    for (int i = 0; i < 8; ++i) {
        wanted.bits[i] = cached.unresolved[i] & characters.units[page * 8 + i];
        cached.unresolved[i] &= ~wanted.bits[i];
    }
    if (!anyBits(wanted.bits)) return;
    askFallbacks(
        [](HDC dc, uint8_t index, void* context) {
            auto* w = static_cast<WantedUnits*>(context);
            return takeUnits(dc, w->page, *w->cached, w->bits, index);
        },
        &wanted, bitCount(wanted.bits));
}

// One page measured with the view font; the units it lacks noted for the fallback.
CachePage* measurePage(uint32_t page) {
    auto* cached = static_cast<CachePage*>(calloc(1, sizeof(CachePage)));
    if (!cached) return nullptr;
    HDC dc = appState.viewDC;
    INT widths[256] = {};
    auto first = UINT(page * 256);
    if (GetCharWidth32W(dc, first, first + 255, widths))
        for (int i = 0; i < 256; ++i) cached->widths[i] = widths[i];
    if (page < 0xD8 || page > 0xF8) {
        wchar_t units[256];
        WORD glyphs[256];
        for (uint32_t i = 0; i < 256; ++i) units[i] = wchar_t(first + i);
        if (GetGlyphIndicesW(dc, units, 256, glyphs, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR)
            for (uint32_t i = 0; i < 256; ++i)
                if (glyphs[i] == 0xFFFF && wantsFallback(units[i]))
                    cached->unresolved[i / 32] |= 1u << (i % 32);
    }
    return cached;
}

bool pageUsed(uint32_t page) {
    TextCharacters& characters = viewHandles.widths.text;
    for (uint32_t i = 0; i < 8; ++i)
        if (characters.units[page * 8 + i]) return true;
    return false;
}

// The font's character map, read whole; null when the system hands over none (a bitmap font).
uint8_t* readCmap(HDC dc, uint32_t& size) {
    constexpr DWORD kCmapTag = 'c' | 'm' << 8 | 'a' << 16 | 'p' << 24;
    DWORD bytes = GetFontData(dc, kCmapTag, 0, nullptr, 0);
    if (bytes == GDI_ERROR || bytes == 0) return nullptr;
    auto* table = static_cast<uint8_t*>(malloc(bytes));
    if (table && GetFontData(dc, kCmapTag, 0, table, bytes) != bytes) {
        free(table);
        table = nullptr;
    }
    size = table ? uint32_t(bytes) : 0;
    return table;
}

int32_t glyphWidth(HDC dc, uint16_t glyph) {
    INT width = 0;
    return GetCharWidthI(dc, glyph, 1, nullptr, &width) ? width : 0;
}

constexpr uint8_t kNoFont = 0xFF;

// The text's pairs still without a font that the font selected in dc has: font `index`, the glyph
// and its width.
uint32_t takePairs(HDC dc, uint8_t index, void*) {
    WidthsCache& cache = viewHandles.widths.cache;
    uint32_t size = 0;
    uint8_t* cmap = readCmap(dc, size);
    if (!cmap) return 0;
    uint32_t taken = 0;
    for (uint32_t i = 0; i < cache.pairCount; ++i) {
        uint32_t glyph = cache.pairFonts[i] == kNoFont ? cmapGlyph(cmap, size, cache.pairs[i].codePoint) : 0;
        if (glyph == 0 || glyph > 0xFFFF) continue;
        cache.pairFonts[i] = index;
        cache.pairGlyphs[i] = uint16_t(glyph);
        cache.pairs[i].width = glyphWidth(dc, uint16_t(glyph));
        ++taken;
    }
    free(cmap);
    return taken;
}

// The text's characters above U+FFFF: each in the view font when it has it, else in a fallback font
// that has it, measured with that font; one no installed font has is the view font's missing glyph.
// They are drawn by glyph number, which the system's drawing of UTF-16 does not need to understand.
void measurePairs() {
    WidthsCache& cache = viewHandles.widths.cache;
    TextCharacters& characters = viewHandles.widths.text;
    if (cache.pairsMeasured) return;
    cache.pairsMeasured = true;
    free(cache.pairs);
    free(cache.pairFonts);
    free(cache.pairGlyphs);
    cache.pairs = nullptr;
    cache.pairFonts = nullptr;
    cache.pairGlyphs = nullptr;
    cache.pairCount = 0;
    uint32_t count = characters.codePointCount;
    if (count == 0) return;
    cache.pairs = static_cast<PairWidth*>(malloc(count * sizeof(PairWidth)));
    cache.pairFonts = static_cast<uint8_t*>(malloc(count));
    cache.pairGlyphs = static_cast<uint16_t*>(calloc(count, sizeof(uint16_t)));
    if (!cache.pairs || !cache.pairFonts || !cache.pairGlyphs) return;
    int32_t missing = glyphWidth(appState.viewDC, 0);
    for (uint32_t i = 0; i < count; ++i) {
        cache.pairs[i] = PairWidth{characters.codePoints[i], missing};
        cache.pairFonts[i] = kNoFont;
    }
    cache.pairCount = count;
    uint32_t wanting = count - takePairs(appState.viewDC, 0, nullptr);
    if (wanting) askFallbacks(takePairs, nullptr, wanting);
    for (uint32_t i = 0; i < count; ++i)
        if (cache.pairFonts[i] == kNoFont) cache.pairFonts[i] = 0;
}

void releasePages() {
    WidthsCache& cache = viewHandles.widths.cache;
    for (CachePage*& page : cache.pages) {
        if (page) free(page->fonts);
        free(page);
        page = nullptr;
    }
    free(cache.pairs);
    free(cache.pairFonts);
    free(cache.pairGlyphs);
    for (uint8_t k = 1; k <= cache.fallbackCount; ++k) DeleteObject(cache.fallbacks[k].font);
    cache = WidthsCache();
    viewHandles.charWidths = CharWidths();
}

}  // namespace

bool noteTextCharacters(const char16_t* text, uint32_t length) {
    WidthsCache& cache = viewHandles.widths.cache;
    TextCharacters& t = viewHandles.widths.text;
    memset(t.units, 0, sizeof t.units);
    free(t.codePoints);
    t.codePoints = nullptr;
    t.codePointCount = 0;
    cache.pairsMeasured = false;
    // A byte per unit first: plain stores, which no store waits on as the bits' read, change and
    // write would, so the walk goes at the speed of memory; then the bytes as bits.
    memset(t.seen, 0, sizeof t.seen);
    for (uint32_t i = 0; i < length; ++i) t.seen[text[i]] = 1;
    for (uint32_t unit = 0; unit < 65536; ++unit) t.units[unit >> 5] |= uint32_t(t.seen[unit]) << (unit & 31);
    bool surrogates = false;
    for (uint32_t i = 0xD800 / 32; i < 0xDC00 / 32; ++i) surrogates = surrogates || t.units[i];
    if (!surrogates) return true;

    uint32_t count = 0;
    for (uint32_t i = 0; i + 1 < length; ++i)
        if (isHighSurrogate(text[i]) && isLowSurrogate(text[i + 1])) ++count;
    if (count == 0) return true;
    t.codePoints = static_cast<uint32_t*>(malloc(count * sizeof(uint32_t)));
    if (!t.codePoints) return false;
    for (uint32_t i = 0; i + 1 < length; ++i)
        if (isHighSurrogate(text[i]) && isLowSurrogate(text[i + 1]))
            t.codePoints[t.codePointCount++] = codePointOf(text[i], text[i + 1]);
    std::sort(t.codePoints, t.codePoints + t.codePointCount);
    t.codePointCount = uint32_t(std::unique(t.codePoints, t.codePoints + t.codePointCount) - t.codePoints);
    return true;
}

void resetCharWidths() { releasePages(); }

void measureTextWidths() {
    WidthsCache& cache = viewHandles.widths.cache;
    for (uint32_t page = 0; page < kWidthPages; ++page) {
        if (page != 0 && !pageUsed(page)) continue;
        CachePage*& cached = cache.pages[page];
        if (!cached) {
            cached = measurePage(page);
            if (!cached) continue;
        }
        resolveFallbacks(page, *cached);
        applyUnitRules(page, cached->widths);
        viewHandles.charWidths.page[page] = cached->widths;
    }
    measurePairs();
    viewHandles.charWidths.pairs = cache.pairs;
    viewHandles.charWidths.pairCount = cache.pairCount;
}

uint8_t drawingFontOf(char16_t unit) {
    const WidthsCache& cache = viewHandles.widths.cache;
    const CachePage* page = cache.pages[unit >> 8];
    return page && page->fonts ? page->fonts[unit & 255] : 0;
}

PairDrawing pairDrawing(uint32_t codePoint) {
    const WidthsCache& cache = viewHandles.widths.cache;
    uint32_t low = 0, high = cache.pairCount;
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        if (cache.pairs[mid].codePoint < codePoint)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == cache.pairCount || cache.pairs[low].codePoint != codePoint || !cache.pairGlyphs)
        return PairDrawing{};
    return PairDrawing{cache.pairFonts[low], cache.pairGlyphs[low]};
}

HFONT fallbackFont(uint8_t index) {
    const WidthsCache& cache = viewHandles.widths.cache;
    return index <= cache.fallbackCount ? cache.fallbacks[index].font : nullptr;
}
int32_t fallbackShift(uint8_t index) {
    const WidthsCache& cache = viewHandles.widths.cache;
    return index <= cache.fallbackCount ? cache.fallbacks[index].shift : 0;
}

void releaseCharWidths() {
    TextCharacters& characters = viewHandles.widths.text;
    FaceList& faces = viewHandles.widths.faces;
    releasePages();
    free(characters.codePoints);
    characters.codePoints = nullptr;
    characters.codePointCount = 0;
    free(faces.faces);
    faces = FaceList();
}
