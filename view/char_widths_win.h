// The view font's widths cache: the advance of every UTF-16 unit the text uses, measured with the view
// font once per font by pages of 256 units, and for each the font it is drawn with: the view font, or,
// for a character the view font lacks, an installed font that has it (font fallback), measured with
// that font so that the lines are broken as they are drawn. The cache owns the pages, the fallback
// fonts and the list of the text's characters above U+FFFF; viewHandles.charWidths (view/view_records_win.h)
// points into it. User-interface thread only: the tick never measures.
#pragma once

#include <windows.h>

#include <cstdint>

// The text about to be shown: which pages of 256 units it uses and which characters made of surrogate
// pairs it holds, found once per text, so that a re-layout only measures what a new font still lacks.
// False when there was no memory for the list of pairs (they are then measured as their units).
bool noteTextCharacters(const char16_t* text, uint32_t length);

// A new view font, selected in the view's device context: everything measured with the old one goes.
void resetCharWidths();

// Every page the text uses (and page 0, which CR, the space and the hyphen are in) measured with the
// view font, and the text's pairs with it, all in viewHandles.charWidths. Called before the text is broken.
void measureTextWidths();

// The font a unit is drawn with: 0 for the view font, else a fallback font's number for fallbackFont.
uint8_t drawingFontOf(char16_t unit);
// A character made of a surrogate pair is drawn by its glyph number in its font (0: the missing glyph).
struct PairDrawing {
    uint8_t font = 0;
    uint16_t glyph = 0;
};
PairDrawing pairDrawing(uint32_t codePoint);
// Fallback font `index` (1 and up) and how far below the view font's line top its glyphs' top goes,
// so that both share one baseline.
HFONT fallbackFont(uint8_t index);
int32_t fallbackShift(uint8_t index);

// Everything released (shutdown).
void releaseCharWidths();
