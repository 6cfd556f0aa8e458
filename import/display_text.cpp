#include "import/display_text.h"

#include <cstdint>
#include <cstdlib>

#include "import/cp1251.h"
#include "import/display_conversion.h"

void widen1251(const uint8_t* bytes, uint32_t length, char16_t* units) {
    for (uint32_t i = 0; i < length; ++i) {
        uint16_t unit = kUnicodeOf1251.unit[bytes[i]];
        units[i] = char16_t(unit || !bytes[i] ? unit : bytes[i]);
    }
}

bool makeDisplayText(RawText& raw, int32_t encoding, uint8_t documentFormat, DocumentText& shown,
                     uint32_t* offsets, uint32_t offsetCount) {
    shown = DocumentText();
    uint32_t length = raw.text ? raw.textLength : 0;
    // No byte makes more than one unit, so the text fits in as many units as the raw text has bytes
    // (a block that a 32-bit size cannot give is no memory).
    uint64_t bytes = uint64_t(length ? length : 1) * sizeof(char16_t);
    auto* units = bytes <= SIZE_MAX ? static_cast<char16_t*>(malloc(size_t(bytes))) : nullptr;
    uint32_t count =
        units ? convertToDisplay(raw.text, length, encoding, documentFormat, units, offsets, offsetCount) : 0;
    free(raw.textBlock);
    raw = RawText();
    if (!units) return false;
    // A text of several bytes a character (UTF-8, entities) gives back the room it does not use.
    if (count < length - length / 4) {
        auto* fitted = static_cast<char16_t*>(realloc(units, (count ? count : 1) * sizeof(char16_t)));
        if (fitted) units = fitted;
    }
    shown = DocumentText{units, count, units};
    return true;
}
