/*
 * Converts numbers to decimal digits and back; both readers share one digit loop, so they agree on
 * stray bytes and overflow.
 */
#include "settings/setting_numbers.h"

#include "base/decimal.h"

char* numberToText(uint32_t number, char* out) {
    formatDecimal(number, out);
    return out;
}

uint32_t textToNumber(const char* text) {
    return digitsToNumber(reinterpret_cast<const uint8_t*>(text), UINT32_MAX);
}

char* makeKeyName(char* out, uint32_t outCapacity, const char* prefix, uint32_t number) {
    if (outCapacity == 0) return out;
    char digits[kNumberTextSize];
    numberToText(number, digits);
    uint32_t n = 0;
    // Stopping at n + 1 keeps a byte for the terminator: capacity 4 turns "F" and 123 into "F12".
    for (const char* p = prefix; *p && n + 1 < outCapacity; ++p) out[n++] = *p;
    for (const char* p = digits; *p && n + 1 < outCapacity; ++p) out[n++] = *p;
    out[n] = 0;
    return out;
}

uint32_t digitsToNumber(const uint8_t* text, uint32_t limit) {
    uint32_t value = 0;
    // The limit is tested before the byte is read, so text without a terminator is not overrun.
    for (uint32_t i = 0; i < limit && text[i]; ++i)
        if (text[i] >= '0' && text[i] <= '9') value = value * 10u + uint32_t(text[i] - '0');
    return value;
}
