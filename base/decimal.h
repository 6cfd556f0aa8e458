// Unsigned numbers written in decimal digits, for the settings file's values and the position field.
#pragma once

#include <cstdint>

// The digits of number (no sign, no leading zeros; "0" for 0) and a terminating zero written to out,
// which holds at least 11 bytes; returns the number of digits.
uint32_t formatDecimal(uint32_t number, char* out);
