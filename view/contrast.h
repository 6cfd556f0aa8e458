// Whether a colour is dark: its relative luminance (the sRGB components made linear and weighed
// 0.2126, 0.7152, 0.0722) below 0.3. The window's title bar is asked to be dark over a dark view.
#pragma once

#include <cstdint>

// colour: 0x00BBGGRR, as the system keeps one.
bool isDarkColour(uint32_t colour);
