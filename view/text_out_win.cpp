/*
 * Draws a line in one call when the view font can show all of it as it stands. Otherwise it
 * gathers neighbouring units of one font into a run and puts the run out when the font changes, a
 * surrogate pair comes or the line ends. The pen moves by the advances given, so a change of font
 * does not shift what follows. The run buffers in viewHandles.textRun are reused between lines
 * until releaseLineUnits frees them.
 */
#include "view/text_out_win.h"

#include <cstdlib>

#include "view/char_widths_win.h"
#include "view/unit_rules.h"
#include "view/view_handles_win.h"

namespace {

bool reserveRun(uint32_t count) {
    RunBuffer& run = viewHandles.textRun;
    if (count <= run.capacity) return true;
    // 300 units reserve 1024, 1500 reserve 1500. Both new buffers are made before the old ones go,
    // so a failure leaves the old ones usable. Old contents are not copied, so this must be called
    // before a run is begun.
    uint32_t capacity = count < 1024 ? 1024 : count;
    auto* units = static_cast<wchar_t*>(malloc(capacity * sizeof(wchar_t)));
    auto* advances = static_cast<INT*>(malloc(capacity * sizeof(INT)));
    if (!units || !advances) {
        free(units);
        free(advances);
        return false;
    }
    releaseLineUnits();
    run.units = units;
    run.advances = advances;
    run.capacity = capacity;
    return true;
}

// A line every unit of which the view font draws as it stands: one ExtTextOutW for all of it.
bool drawnAsItStands(const char16_t* units, uint32_t count, bool showsHyphen) {
    if (showsHyphen) return false;
    for (uint32_t i = 0; i < count; ++i) {
        char16_t unit = units[i];
        if (isInvisible(unit) || isHighSurrogate(unit) || drawingFontOf(unit) != 0) return false;
    }
    return true;
}

void drawRun(HDC dc, int32_t x, int32_t y, const RECT& clip, uint8_t font, uint32_t count) {
    RunBuffer& run = viewHandles.textRun;
    if (count == 0) return;
    // Font 0 is whatever the caller selected into the context; other fonts are selected here and
    // taken out again.
    HGDIOBJ before = font ? SelectObject(dc, fallbackFont(font)) : nullptr;
    ExtTextOutW(dc, x, y + (font ? fallbackShift(font) : 0), ETO_CLIPPED, &clip, run.units, count,
                run.advances);
    if (before) SelectObject(dc, before);
}

// A character made of a surrogate pair, alone, by its glyph number in its own font.
void drawPair(HDC dc, int32_t x, int32_t y, const RECT& clip, const char16_t* pair) {
    PairDrawing drawing = pairDrawing(codePointOf(pair[0], pair[1]));
    HGDIOBJ before = drawing.font ? SelectObject(dc, fallbackFont(drawing.font)) : nullptr;
    // With ETO_GLYPH_INDEX the text pointer is read as glyph numbers, not characters.
    WORD glyph = drawing.glyph;
    ExtTextOutW(dc, x, y + (drawing.font ? fallbackShift(drawing.font) : 0), ETO_CLIPPED | ETO_GLYPH_INDEX,
                &clip, reinterpret_cast<const wchar_t*>(&glyph), 1, nullptr);
    if (before) SelectObject(dc, before);
}

}  // namespace

void drawLineUnits(HDC dc, int32_t x, int32_t y, const RECT& clip, const char16_t* units, uint32_t count,
                   const int32_t* advances, bool showsHyphen) {
    RunBuffer& run = viewHandles.textRun;
    // If the buffers cannot be had, the line is still drawn, all of it in the current font.
    if (drawnAsItStands(units, count, showsHyphen) || !reserveRun(count)) {
        ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &clip, reinterpret_cast<const wchar_t*>(units), count,
                    const_cast<INT*>(reinterpret_cast<const INT*>(advances)));
        return;
    }
    // The background first, then the runs over it without backgrounds of their own, so that no run
    // covers the end of a glyph before it.
    ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &clip, L"", 0, nullptr);
    int mode = SetBkMode(dc, TRANSPARENT);
    int32_t pen = x, runX = x;
    uint32_t n = 0;
    uint8_t runFont = 0;
    for (uint32_t i = 0; i < count;) {
        char16_t unit = units[i];
        int32_t advance = advances[i];
        // Tested before isInvisible, which would otherwise skip the soft hyphen that has to show.
        if (i + 1 == count && showsHyphen) {
            unit = kHyphenMinus;
        } else if (isInvisible(unit)) {
            // The skipped width goes to the unit before it, so later units keep their places:
            // advances 10, 3 for an invisible unit and 8 become 13 and 8. With no run open, moving
            // the pen is enough.
            if (n) run.advances[n - 1] += advance;
            pen += advance;
            ++i;
            continue;
        } else if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            // The open run goes out first; the unit after the pair starts a new one at the moved
            // pen.
            drawRun(dc, runX, y, clip, runFont, n);
            n = 0;
            drawPair(dc, pen, y, clip, units + i);
            pen += advance + advances[i + 1];
            i += 2;
            continue;
        }
        uint8_t font = drawingFontOf(unit);
        if (n && font != runFont) {
            drawRun(dc, runX, y, clip, runFont, n);
            n = 0;
        }
        if (n == 0) {
            runX = pen;
            runFont = font;
        }
        run.units[n] = wchar_t(unit);
        run.advances[n] = advance;
        ++n;
        pen += advance;
        ++i;
    }
    // Puts out the last run; an empty one draws nothing.
    drawRun(dc, runX, y, clip, runFont, n);
    SetBkMode(dc, mode);
}

void releaseLineUnits() {
    RunBuffer& run = viewHandles.textRun;
    free(run.units);
    free(run.advances);
    // Capacity returns to its initial value along with the pointers, so a later line does not rely
    // on freed buffers.
    run = RunBuffer();
}
