// Sizes on screen and their integer arithmetic, for every layer: rectangles and points laid out like
// the system's RECT and POINT, the resolution stored sizes count at, the platform's MulDiv and the
// bringing of a size from one resolution to another. Pure routines.
#pragma once

#include <cstdint>

// Laid out like the system's RECT and POINT.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct Point {
    int32_t x = 0, y = 0;
};

// The resolution every stored size is counted at: margins, the scroll bar's strip, the panel's places.
constexpr uint32_t kBaseDpi = 96;

// The platform's MulDiv: a * b / c with a 64-bit product, rounded to the nearest integer with halves
// away from zero; -1 when c is 0 or the result does not fit.
int32_t mulDiv(int32_t a, int32_t b, int32_t c);

// A size of `pixels` at fromDpi brought to toDpi, rounded to the nearest pixel (halves away from
// zero); unchanged when the two are equal or either is 0. Stored sizes count at kBaseDpi.
int32_t scaleForDpi(int32_t pixels, uint32_t fromDpi, uint32_t toDpi);
Rect rectForDpi(const Rect& rect, uint32_t fromDpi, uint32_t toDpi);
