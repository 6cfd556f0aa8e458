/*
 * Takes the digits off lowest first into a scratch buffer, then copies them out reversed.
 */
#include "base/decimal.h"

uint32_t formatDecimal(uint32_t number, char* out) {
    // Ten places hold the largest value, 4294967295.
    char reversed[10];
    uint32_t n = 0;
    do {
        reversed[n++] = char('0' + number % 10);
        number /= 10;
    } while (number);
    uint32_t length = 0;
    while (n) out[length++] = reversed[--n];
    out[length] = 0;
    return length;
}
