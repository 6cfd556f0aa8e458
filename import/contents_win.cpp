#include "import/contents_win.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "import/codepages.h"

Contents documentContents;

namespace {
Contents incomingContents;
}

void beginContentsLoad(DocumentState& state) {
    clearContents(incomingContents);
    state.contents = &incomingContents;
}

void endContentsLoad(DocumentState& state, bool loaded) {
    state.contents = nullptr;
    if (loaded) std::swap(documentContents, incomingContents);
    clearContents(incomingContents);
}

void translateContents(const uint8_t* raw, uint32_t length, int32_t encoding, uint8_t documentFormat) {
    Contents& c = documentContents;
    if (!c.finished || c.positionCount == 0) return;
    uint32_t largest = 0, previous = 0;
    for (uint32_t i = 0; i < c.positionCount; i++) {
        uint32_t at = c.positions[i] < length ? c.positions[i] : length;
        if (at - previous > largest) largest = at - previous;
        previous = at;
    }
    auto* piece = static_cast<uint8_t*>(std::malloc(largest ? largest : 1));
    if (!piece) {
        clearContents(c);
        c.finished = true;
        return;
    }
    uint32_t from = 0, shown = 0;
    for (uint32_t i = 0; i < c.positionCount; i++) {
        uint32_t at = c.positions[i] < length ? c.positions[i] : length;
        std::memcpy(piece, raw + from, at - from);
        shown += convertToDisplay(piece, at - from, encoding, documentFormat);
        from = at;
        c.positions[i] = shown;
    }
    std::free(piece);
}
