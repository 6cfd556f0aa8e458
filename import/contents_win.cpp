/*
 * Loads fill one record while the other stays in use, and a successful end call exchanges the two.
 * Translation works on the shown record, so it must follow that exchange and run once per load: it
 * overwrites the raw offsets it reads.
 */
#include "import/contents_win.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "import/display_conversion.h"

DocumentContents documentContents;

void beginContentsLoad(DocumentState& state) {
    clearContents(documentContents.incoming);
    state.contents = &documentContents.incoming;
}

void endContentsLoad(DocumentState& state, bool loaded) {
    state.contents = nullptr;
    if (loaded) std::swap(documentContents.shown, documentContents.incoming);
    // After a swap this holds the previous document's contents; after a failed load, the partial
    // new ones.
    clearContents(documentContents.incoming);
}

void translateContents(const uint8_t* raw, uint32_t length, int32_t encoding, uint8_t documentFormat) {
    Contents& c = documentContents.shown;
    if (!c.finished || c.positionCount == 0) return;
    uint32_t largest = 0, previous = 0;
    for (uint32_t i = 0; i < c.positionCount; i++) {
        uint32_t at = c.positions[i] < length ? c.positions[i] : length;
        // The unsigned subtraction needs ascending positions. With positions 10, 25, 90 and length
        // 60, the pieces are 10, 15 and 35 bytes.
        if (at - previous > largest) largest = at - previous;
        previous = at;
    }
    // A piece of n bytes makes at most n units.
    auto* piece = static_cast<char16_t*>(std::malloc(size_t(largest ? largest : 1) * sizeof(char16_t)));
    if (!piece) {
        clearContents(c);
        c.finished = true;
        return;
    }
    uint32_t from = 0, shown = 0;
    for (uint32_t i = 0; i < c.positionCount; i++) {
        uint32_t at = c.positions[i] < length ? c.positions[i] : length;
        shown += convertToDisplay(raw + from, at - from, encoding, documentFormat, piece);
        from = at;
        c.positions[i] = shown;
    }
    std::free(piece);
}
