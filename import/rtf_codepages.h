// The single-byte code pages other than Windows-1251 that the RTF reader converts from, code page 866
// and KOI8-R among them (the display conversion of those two documents' code pages is built from these
// tables too): the upper half of each (bytes 80-FF) as UTF-16 units, written by
// tools/make_codepages.py. The lower halves are ASCII. An unassigned byte is FFFD. Pure tables; no
// memory is owned.
#pragma once

#include <cstdint>

struct SingleByteCodePage {
    uint16_t number;     // the Windows code page number
    uint16_t unit[128];  // the characters of bytes 80-FF
};

constexpr uint32_t kSingleByteCodePageCount = 17;
extern const SingleByteCodePage kSingleByteCodePages[kSingleByteCodePageCount];
