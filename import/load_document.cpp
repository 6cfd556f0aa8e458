/*
 * Picks a loader by the file's first bytes (zip archive, gzip or plain file), then copies the
 * headings found into the contents. Inflated gzip text takes the same name check as a plain file,
 * so Markdown is recognised in both. Headings and contents are emptied before the load, and the
 * contents are finished after it even when it failed.
 */
#include "import/load_document.h"

#include <cstdlib>

#include "import/containers/archive.h"
#include "import/containers/gzip.h"
#include "import/containers/zip.h"
#include "import/contents.h"
#include "import/markdown.h"

namespace {

// A document that is Markdown by its name is loaded with that format, which stays unfixed.
bool loadNamed(const DocumentFile& file, DocumentState& state, RawText& text, LoadFailure* failure,
               HeadingList* headings) {
    if (state.formatFixed || !isMarkdownName(state.documentName))
        return loadOneDocument(file, state, text, failure, headings);
    // A fixed format makes loadOneDocument skip detection; the flag is cleared afterwards so that
    // the next document is not bound to Markdown.
    state.formatFixed = true;
    state.documentFormat = MD;
    bool loaded = loadOneDocument(file, state, text, failure, headings);
    state.formatFixed = false;
    return loaded;
}

bool loadGzip(const DocumentFile& file, DocumentState& state, RawText& text, LoadFailure* failure,
              HeadingList* headings) {
    LoadFailure reason = LoadOk;
    LoadFailure& result = failure ? *failure : reason;
    result = LoadOk;
    text = RawText();
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ZipStatus status = inflateGzip(file, kMaxMemberSize, &bytes, &size);
    if (status != ZipOk) {
        result = status == ZipNoMemory ? LoadNoMemory : status == ZipTooLarge ? LoadTooLarge : LoadBadArchive;
        return false;
    }
    MemoryDocument inner = {bytes, size};
    // The load works on a copy, so its failure leaves the caller's fields alone, though both
    // copies share one contents object.
    DocumentState loaded = state;
    bool ok = loadNamed(memoryDocumentFile(inner), loaded, text, &result, headings);
    std::free(bytes);
    if (!ok) return false;
    // The inner load recorded the inflated size; the gzip file's own size replaces it.
    loaded.fileSize = uint32_t(file.size);
    state = loaded;
    return true;
}

}  // namespace

bool loadDocument(const DocumentFile& file, DocumentState& state, RawText& text, LoadFailure* failure,
                  HeadingList* headings) {
    if (headings) releaseHeadings(*headings);
    if (state.contents) clearContents(*state.contents);
    // The headings the readers of office documents and Markdown find go into the contents too.
    HeadingList gathered;
    // With neither a caller's list nor contents to fill, the readers get null.
    HeadingList* list = headings ? headings : state.contents ? &gathered : nullptr;
    bool loaded = startsWithLocalHeader(file) ? loadArchive(file, state, text, failure, list)
                  : startsWithGzip(file)      ? loadGzip(file, state, text, failure, list)
                                              : loadNamed(file, state, text, failure, list);
    if (state.contents) {
        for (uint32_t i = 0; loaded && list && i < list->count; ++i) {
            const HeadingEntry& h = list->entries[i];
            // The contents take an end, not a length: offset 100 with length 20 gives 100 and 120.
            addTextEntry(*state.contents, h.offset, h.offset + h.titleLength, h.level);
        }
        if (!loaded) clearContents(*state.contents);
        finishContents(*state.contents);
    }
    releaseHeadings(gathered);
    return loaded;
}
