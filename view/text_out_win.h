// One justified line put on a device context: its units drawn with ExtTextOutW at the advances the
// justification gave them, each with the font the widths cache chose for it (view/char_widths_win.h),
// over an opaque background in the context's background colour. What takes no room is not drawn: the
// invisible format characters, and a soft hyphen unless the line ends with the hyphen it stands for,
// which is drawn as '-'. A surrogate pair is drawn as one character. The buffers the runs need are
// this module's own, kept from line to line. User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>

// units .. units + count at x, y (the line's top), clipped to `clip`, which is filled first.
// showsHyphen: the line's last unit is a soft hyphen shown as a hyphen (lineShowsHyphen).
void drawLineUnits(HDC dc, int32_t x, int32_t y, const RECT& clip, const char16_t* units, uint32_t count,
                   const int32_t* advances, bool showsHyphen);

// The run buffers released (the view window is going).
void releaseLineUnits();
