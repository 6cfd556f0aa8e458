// The text on screen made of a document's raw text: the display conversion (import/display_conversion.h)
// of the file's encoding, with its character entities decoded, to UTF-16 (view/view_state.h's
// DocumentText). The new text is one malloc'd block that the caller owns (installDocumentText takes it
// over); the raw block is released once converted, so the two are held together only while the
// conversion runs.
#pragma once

#include <cstdint>

#include "import/loader.h"
#include "view/view_state.h"

// The raw text `raw` (released and emptied here, whatever the outcome) in `encoding` and format
// documentFormat made the text on screen. False when there was no memory for it; `shown` is then empty.
// `offsets` (when given): offsetCount ascending offsets into the raw text (positions found while
// loading), rewritten in the same pass to the offsets of their characters in the text on screen.
bool makeDisplayText(RawText& raw, int32_t encoding, uint8_t documentFormat, DocumentText& shown,
                     uint32_t* offsets = nullptr, uint32_t offsetCount = 0);

// The UTF-16 unit each Windows-1251 byte stands for, as the program's own table gives it (a byte the
// code page leaves without a character stands for the control of its number). `length` bytes of
// `bytes` to as many units of `units`.
void widen1251(const uint8_t* bytes, uint32_t length, char16_t* units);
