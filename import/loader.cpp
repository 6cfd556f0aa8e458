#include "import/loader.h"

#include <cstdlib>
#include <cstring>

#include "import/codepages.h"
#include "import/markup.h"
#include "import/output_block.h"
#include "import/reflow.h"
#include "import/rtf_text.h"

namespace {

const uint8_t kEmptyText[] = {'\r', '\n'};
constexpr uint32_t kEmptyBlockSize = 5;

// Reads `count` bytes from `offset` in pieces the read routine can take; returns the bytes read.
uint32_t readWhole(const DocumentFile& file, uint64_t offset, uint8_t* buffer, uint32_t count) {
    uint32_t done = 0;
    while (done < count && file.read) {
        uint32_t got = file.read(file.context, offset + done, buffer + done, count - done);
        if (got == 0 || got > count - done) break;
        done += got;
    }
    return done;
}

// The text of an empty document: one empty line in Windows-1251.
bool loadEmptyText(DocumentState& state, DocumentText& text, LoadFailure& failure) {
    auto* block = static_cast<uint8_t*>(std::malloc(kEmptyBlockSize));
    if (!block) {
        failure = LoadNoMemory;
        return false;
    }
    std::memcpy(block, kEmptyText, sizeof kEmptyText);
    text.text = block;
    text.textLength = sizeof kEmptyText;
    text.textBlock = block;
    state.documentEncoding = ANSI;
    state.encodingChosen = false;
    return true;
}

// The whole file converted by its format into `out`; false when memory ran out.
bool convertByFormat(const DocumentFile& file, uint32_t size, DocumentState& state, RtfConverter convertRtf,
                     void* rtfContext, const TextLayoutHints& hints, OutputBlock& out) {
    uint32_t capacity = size + kBlockReserve;
    if (!openOutput(out, capacity)) return false;
    auto* raw = static_cast<uint8_t*>(std::malloc(capacity));
    if (!raw) return false;
    if (state.documentFormat == RTF) {
        uint32_t plain = convertRtf ? convertRtf(rtfContext, file, raw, capacity) : 0;
        if (plain > capacity) plain = capacity;
        layoutRtfPlainText(raw, plain, out);
    } else {
        uint32_t got = readWhole(file, 0, raw, size);
        if (state.documentFormat == HTML || state.documentFormat == FB2) {
            convertMarkup(raw, got, out, state.markupLastBreak);
        } else {
            reflowPlainText(raw, got, hints, out);
        }
    }
    std::free(raw);
    return !out.failed;
}

}  // namespace

bool loadDocument(const DocumentFile& file, DocumentState& state, RtfConverter convertRtf, void* rtfContext,
                  DocumentText& text, LoadFailure* failure) {
    LoadFailure reason = LoadOk;
    LoadFailure& result = failure ? *failure : reason;
    result = LoadOk;
    text = DocumentText();
    state.fileSize = uint32_t(file.size);
    // Both blocks must be addressable with the reserve added.
    if (file.size > uint64_t(UINT32_MAX) - kBlockReserve) {
        result = LoadTooLarge;
        return false;
    }
    auto size = uint32_t(file.size);

    if (size == 0) {
        state.documentFormat = TXT;
        return loadEmptyText(state, text, result);
    }

    TextLayoutHints hints;
    uint32_t n = size < kSamplePrefix ? size : kSamplePrefix;
    auto* sample = static_cast<uint8_t*>(std::malloc(n));
    if (!sample) {
        result = LoadNoMemory;
        return false;
    }
    n = readWhole(file, 0, sample, n);
    if (!state.formatFixed) state.documentFormat = detectFormat(sample, n);
    if (state.documentFormat == TXT) hints = computeLayoutHints(sample, n, kSamplePrefix);
    std::free(sample);

    OutputBlock out;
    if (!convertByFormat(file, size, state, convertRtf, rtfContext, hints, out)) {
        std::free(out.data);
        result = LoadNoMemory;
        return false;
    }
    // A text of nothing but spaces reflows to nothing; it shows like an empty file.
    if (out.length == 0) {
        std::free(out.data);
        return loadEmptyText(state, text, result);
    }
    if (state.documentEncoding == EncodingNone || !state.encodingChosen) {
        state.documentEncoding = guessEncoding(out.data, out.length);
    }
    state.encodingChosen = false;
    text.text = out.data;
    text.textLength = out.length;
    text.textBlock = out.data;
    return true;
}

namespace {

uint32_t readMemory(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
    const auto* memory = static_cast<const MemoryDocument*>(context);
    if (offset >= memory->size) return 0;
    uint64_t left = memory->size - offset;
    uint32_t n = left < count ? uint32_t(left) : count;
    std::memcpy(buffer, memory->bytes + offset, n);
    return n;
}

}  // namespace

DocumentFile memoryDocumentFile(const MemoryDocument& memory) {
    DocumentFile file;
    file.size = memory.size;
    file.read = readMemory;
    file.context = const_cast<MemoryDocument*>(&memory);
    return file;
}
