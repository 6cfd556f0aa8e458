// The view's font and layout: the view font made and measured, the text broken into lines again
// (relayout) with the reading position brought back to the top, the main window's size handler, the
// banner, the font steps and the view's first-start defaults. User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>

// The view fields a first start begins with: margins, colours, font, speed and mode.
void resetViewDefaults();

// The view font made from viewState.logFont and selected into the view, the widths measured with the
// old one dropped and the text's measured with it, and its line height measured. No re-layout.
void selectViewFont();
// selectViewFont, then relayout(Relayout::Font).
void applyFont();

// What a re-layout follows: a new size (the view keeps its pixel offset and is not invalidated: the
// size change repaints it), a new font, a newly installed text, or a new resolution (with the moving
// text restarted from the top margin, as for a new text).
enum class Relayout { Size, Font, Load, Dpi };

// Breaks the text to the view's width again, with the line that holds topLineOffset at the top, and
// sets the scroll bar and the position field. It claims busy itself for the table and the placement
// it replaces, so a tick never steps over them: never call it while holding busy.
void relayout(Relayout variant);

// A change of the monitor's resolution: margins, the font's pixel size and the scroll bar's strip
// brought to dpi (from the one the view had) and the font made anew; no re-layout yet.
// topLineStart is the offset of the line at the top, taken before the window changes size, and
// relayoutKeepingTop lays the view out again with that line at the top.
uint32_t topLineStart();
void rescaleView(UINT dpi);
void relayoutKeepingTop(uint32_t offset);

// The banner installed as the text on screen, laid out from its first line.
void showBanner();

// The main window's size handler: the view, the panel and the scroll bar placed, the margins fitted
// to the new size (unless the window is minimised) and the text laid out again.
void onMainWindowSize(int width, int height);

// Increase and Decrease font (delta +1, -1).
void stepFont(int delta);
