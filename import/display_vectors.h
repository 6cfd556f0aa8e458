// The display conversion's long runs sixteen bytes at a time, in the SSE2 registers of the x86
// processors: Windows-1251 widened to UTF-16, and UTF-8 runs of ASCII and two-byte forms decoded.
// Every x86-64 processor has SSE2; on a 32-bit one (the program is built for any i686 processor) the
// processor is asked once. Where there is none, the routines do nothing and the word-at-a-time paths of
// import/display_conversion.cpp take every byte. Nothing is allocated; the caller owns both blocks.
#pragma once

#include <cstdint>

// What this processor has for the routines below: nothing, SSE2, or SSSE3 besides (whose byte shuffle
// puts the units of a block of mixed ASCII and letters together).
enum class DisplayVectors : uint8_t { None, Sse2, Ssse3 };
DisplayVectors displayVectors();

// Windows-1251 up to the first "&" or until fewer than sixteen bytes are left of `n`, through `table`
// (the display table of Windows-1251), one unit per byte. Returns the bytes converted; only with SSE2.
uint32_t widen1251Vectors(const uint8_t* from, uint32_t n, char16_t* to, const char16_t* table);

// The bytes a UTF-8 block reads: its sixteen and the one after, which tells whether its last byte
// begins a two-byte form.
constexpr int kUtf8VectorReach = 17;

// UTF-8 from `from` while kUtf8VectorReach bytes are left before `stop`: ASCII and well-formed two-byte
// forms, up to the first byte that needs the character-at-a-time walk (a zero, an "&" when `entities`, a
// form of three or four bytes, a byte that begins no well-formed form), with the registers of `level`
// (no more than the processor has; None converts nothing). Returns the bytes read, always whole
// characters; `to` moves past the units written. Each store reaches at most sixteen units past the
// units written so far, which never outnumber the bytes read: a block with a unit of room per raw byte
// holds them.
uint32_t utf8Vectors(const uint8_t* from, const uint8_t* stop, char16_t*& to, bool entities,
                     DisplayVectors level);
