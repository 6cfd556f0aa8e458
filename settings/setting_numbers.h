// The settings file's numbers and the names built from them: values are unsigned decimal digits, and
// the names of numbered sections and keys (F1-3, P1) a prefix and a number.
#pragma once

#include <cstdint>

// Section and key names are at most this long (F4294967295-4294967295), terminator included.
constexpr uint32_t kNameSize = 24;
// numberToText needs this much room: ten digits and a terminator.
constexpr uint32_t kNumberTextSize = 11;

// The unsigned decimal digits of `number`, zero-terminated, in `out` (kNumberTextSize bytes); returns out.
char* numberToText(uint32_t number, char* out);

// Every ASCII digit of the text, in order, taken as a decimal number modulo 2^32; other bytes are
// ignored, so "-5" gives 5 and the text of a negative value written by numberToText reads back the same.
uint32_t textToNumber(const char* text);

// `prefix` followed by the decimal digits of `number`, zero-terminated, cut to outCapacity - 1 bytes
// (kNameSize always suffices for the names the program builds); returns out.
char* makeKeyName(char* out, uint32_t outCapacity, const char* prefix, uint32_t number);

// The number textToNumber reads from the first `limit` bytes of `text`, or from those before a zero
// byte among them.
uint32_t digitsToNumber(const uint8_t* text, uint32_t limit);
