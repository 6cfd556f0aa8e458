// The arithmetic of laying out the view: fitting the margins into a small window, the text width, the
// lines a band holds, placing the first line after a re-layout, the font size steps and the default
// font, and the banner text shown before any document. Pure routines and constant data; nothing is allocated.
#pragma once

#include <cstdint>

#include "view/view_state.h"

// Shrinks margins that leave no room in a view of width x height pixels: the text keeps at least 50
// pixels of width (side margins may go below zero) and the band two lines of height (top and bottom
// stop at zero; firstLineY follows marginTop). All comparisons unsigned, as the view always made them.
void fitMargins(ViewPlacement& view, uint32_t width, uint32_t height);

// The width the lines are broken to and justified to: the client width less the side margins.
inline int32_t textWidth(const ViewPlacement& view) {
    return view.clientRect.right - view.marginLeft - view.marginRight;
}

// The line that holds the byte at offset: the last line starting at or before it.
uint32_t lineForOffset(const LineTable& table, uint32_t offset);

// (clientHeight - marginTop - marginBottom) / lineHeight, unsigned; 0 when lineHeight is 0.
uint32_t visibleLinesFor(uint32_t clientHeight, int32_t marginTop, int32_t marginBottom, uint32_t lineHeight);

// Keeps the bottom row free at the end of the text: firstLine at most lineCount - visibleLines + 1.
uint32_t limitFirstLine(uint32_t firstLine, uint32_t lineCount, uint32_t visibleLines);

// Start-up with neither settings file: the font the system is asked for (Swiss family, Cyrillic,
// TrueType, default height, no face name). Every other field keeps its start value.
void setDefaultFont(FontSpec& font);

// The font height one point larger (delta +1) or smaller (delta -1) than height at dpi pixels per
// inch; false when the font is at one point and cannot get smaller.
bool stepFontHeight(int32_t height, int32_t dpi, int delta, int32_t& newHeight);

// The built-in banner shown before any document: four CR LF-terminated lines in Windows-1251.
extern const char kBannerText[];
extern const uint32_t kBannerLength;
