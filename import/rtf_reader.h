// The program's own reader of RTF: turns a whole RTF document into the plain text the loader lays out,
// UTF-8 with CR LF at the end of every paragraph (none after the last): \uN, the escaped and written
// bytes of every code page the reader has a table of and the named characters give their characters. Groups
// of any depth are followed on a stack of its own in heap memory; every step reads input, so the time is
// linear in the document's size. The caller owns both blocks.
#pragma once

#include <cstdint>

#include "import/headings.h"

// No document of n bytes makes the reader take more than kRtfStepsPerByte * n + kRtfStepsBase steps.
constexpr uint64_t kRtfStepsPerByte = 8;
constexpr uint64_t kRtfStepsBase = 64;

// No document of n bytes gives more than kRtfTextPerByte * n bytes of text (a written byte of the upper
// half is a character of up to three bytes in UTF-8).
constexpr uint32_t kRtfTextPerByte = 3;

// Reads the RTF document `rtf` (length bytes) and writes its text into `text` (capacity bytes, never
// more, and never a character or a paragraph end cut); returns the bytes written, 0 when the document
// holds no text. `text` is a block apart from `rtf`. When `steps` is given it
// receives the number of steps the reading took (bytes examined, groups entered and left, font table
// nodes walked), for the tests that hold the reader to linear time. When `headings` is given, every
// paragraph with an outline level (\outlinelevelN, N from 0 to 8, level N + 1) that stands outside a
// table and holds more than blanks is added to it: its offset in `text` and its length up to its
// last character that is no blank.
uint32_t readRtfText(const uint8_t* rtf, uint32_t length, uint8_t* text, uint32_t capacity,
                     uint64_t* steps = nullptr, HeadingList* headings = nullptr);
