/*
 * Integer scaling through 64-bit products: half the divisor is added away from zero before the
 * truncating division. On overflow mulDiv answers -1, while scaleForDpi clamps.
 */
#include "base/scale.h"

int32_t mulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t x = a, d = c;
    // The sign moves to the product so that d / 2 is a positive half: mulDiv(5, 1, -2) computes
    // (-5 - 1) / 2 = -3.
    if (d < 0) {
        x = -x;
        d = -d;
    }
    int64_t product = x * b;
    int64_t result = product >= 0 ? (product + d / 2) / d : (product - d / 2) / d;
    // The range is symmetric, so -2147483648 gives -1 too.
    if (result > INT32_MAX || result < -INT32_MAX) return -1;
    return int32_t(result);
}

int32_t scaleForDpi(int32_t pixels, uint32_t fromDpi, uint32_t toDpi) {
    if (fromDpi == toDpi || fromDpi == 0 || toDpi == 0) return pixels;
    int64_t product = int64_t(pixels) * toDpi;
    int64_t half = fromDpi / 2;
    int64_t result = (product >= 0 ? product + half : product - half) / int64_t(fromDpi);
    return result > INT32_MAX ? INT32_MAX : result < INT32_MIN ? INT32_MIN : int32_t(result);
}

Rect rectForDpi(const Rect& rect, uint32_t fromDpi, uint32_t toDpi) {
    Rect r;
    r.left = scaleForDpi(rect.left, fromDpi, toDpi);
    r.top = scaleForDpi(rect.top, fromDpi, toDpi);
    r.right = scaleForDpi(rect.right, fromDpi, toDpi);
    r.bottom = scaleForDpi(rect.bottom, fromDpi, toDpi);
    return r;
}
