#include "import/load_document.h"

#include "import/archive.h"
#include "import/zip.h"

bool loadDocument(const DocumentFile& file, DocumentState& state, RtfConverter convertRtf, void* rtfContext,
                  DocumentText& text, LoadFailure* failure) {
    if (startsWithLocalHeader(file)) return loadArchive(file, state, convertRtf, rtfContext, text, failure);
    return loadOneDocument(file, state, convertRtf, rtfContext, text, failure);
}
