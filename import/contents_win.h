// The contents of the document shown, and of the one an open is loading until its load succeeds:
// the loader fills the incoming record, which takes the shown one's place only when the load
// succeeded, so a failed open keeps the contents of the document on screen. Their positions are
// brought from the raw text's offsets to the display text's before the display conversion runs.
#pragma once

#include "import/contents.h"
#include "settings/document_types.h"

// The shown document's and the incoming one's. One instance.
struct DocumentContents {
    Contents shown;
    Contents incoming;
};
extern DocumentContents documentContents;

// Before a load: its contents go into the incoming record.
void beginContentsLoad(DocumentState& state);
// After it: the incoming contents become the document's when it loaded, and are dropped otherwise.
void endContentsLoad(DocumentState& state, bool loaded);

// Rewrites the positions of documentContents.shown, offsets into `raw`, to the offsets they get in its
// display conversion to UTF-16 (import/display_conversion.h; raw is not changed). Pieces between positions
// are converted on their own: a position never falls inside a character or an entity, so they add up to the
// whole conversion. Without memory for that, the contents are dropped.
void translateContents(const uint8_t* raw, uint32_t length, int32_t encoding, uint8_t documentFormat);
