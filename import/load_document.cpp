/*
 * Routes by leading bytes: a zip local header goes to loadArchive, anything else to
 * loadOneDocument.
 */
#include "import/load_document.h"

#include "import/archive.h"
#include "import/zip.h"

bool loadDocument(const DocumentFile& file, DocumentState& state, DocumentText& text, LoadFailure* failure) {
    if (startsWithLocalHeader(file)) return loadArchive(file, state, text, failure);
    return loadOneDocument(file, state, text, failure);
}
