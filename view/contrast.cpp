/*
 * Judges a colour by its luminance, not its raw bytes: the grey 0x808080 gives about 0.22 and
 * counts as dark.
 */
#include "view/contrast.h"

#include <cmath>

namespace {

double linear(uint32_t component) {
    double c = double(component & 0xFF) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

bool isDarkColour(uint32_t colour) {
    double luminance = 0.2126 * linear(colour) + 0.7152 * linear(colour >> 8) + 0.0722 * linear(colour >> 16);
    return luminance < 0.3;
}
