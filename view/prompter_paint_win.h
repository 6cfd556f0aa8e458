// What the prompter adds to the picture: the reading line's band, drawn as a tint of the background
// under the text so that the text stays readable through it, and the countdown's figure in the view's
// centre. The painter draws both into the picture, so a mirrored view mirrors them with the text.
// User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>

// The reading line's band in the picture's rows, as wide as the view (empty while it is off).
RECT readingRows();

// Whether `rows` meet the band.
bool meetsReadingLine(const RECT& rows);

// drawLineUnits (view/text_out_win.h) with the opaque background tinted where `clip` meets the band.
void drawBandedUnits(HDC dc, int32_t x, int32_t y, const RECT& clip, const char16_t* units, uint32_t count,
                     const int32_t* advances, bool showsHyphen);

// `rows` filled with `brush` (the context's DC brush in the view's background), tinted on the band.
void fillRows(HDC dc, const RECT& rows, HBRUSH brush);

// The seconds left before autoscroll starts, large in the middle of a view of client's size.
void drawCountdown(HDC dc, const RECT& client, uint32_t seconds);
