#include "import/display_text.h"

#include <cstdlib>

#include "import/codepages.h"
#include "import/cp1251.h"

void widen1251(const uint8_t* bytes, uint32_t length, char16_t* units) {
    for (uint32_t i = 0; i < length; ++i) {
        uint16_t unit = kUnicodeOf1251.unit[bytes[i]];
        units[i] = char16_t(unit || !bytes[i] ? unit : bytes[i]);
    }
}

bool makeDisplayText(RawText& raw, int32_t encoding, uint8_t documentFormat, DocumentText& shown) {
    shown = DocumentText();
    uint32_t length = raw.text ? convertToDisplay(raw.text, raw.textLength, encoding, documentFormat) : 0;
    auto* units = static_cast<char16_t*>(malloc((length ? length : 1) * sizeof(char16_t)));
    if (units) widen1251(raw.text, length, units);
    free(raw.textBlock);
    raw = RawText();
    if (!units) return false;
    shown = DocumentText{units, length, units};
    return true;
}
