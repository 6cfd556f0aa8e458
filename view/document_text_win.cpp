/*
 * Replaces or frees the shown text together with its line table under busy, and deals with the
 * character widths after busy is released.
 */
#include "view/document_text_win.h"

#include <cstdlib>

#include "view/busy_win.h"
#include "view/char_widths_win.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

namespace {

// Under busy.
void dropText() {
    releaseLineTable(viewState.lineTable);
    free(documentText.textBlock);
    documentText = DocumentText();
    // With a count of 0, topLineStart answers 0 without looking into the emptied table.
    viewState.lineCount = 0;
}

}  // namespace

void installDocumentText(const DocumentText& text) {
    claimBusy();
    dropText();
    documentText = text;
    releaseBusy();
    noteTextCharacters(text.text, text.textLength);
}

void releaseDocument() {
    claimBusy();
    dropText();
    releaseBusy();
    releaseCharWidths();
}
