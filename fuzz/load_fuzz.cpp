// The whole load pipeline over a memory file: detection (unless the format is fixed), conversion by
// format, the encoding guess, then the display conversion the open command does next. Built once per
// format: LOAD_FORMAT is TXT, HTML, FB2 or RTF (fixed), or -1 for detection. A UTF-16 mark makes the
// text UTF-8 whatever was chosen. An input that starts as a zip archive goes through the archive's
// document instead, and loads the same with and without the threads that inflate a book ahead; so
// does a gzip file's inflated text.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "import/codepages.h"
#include "import/load_document.h"
#include "import/spine_reader.h"
#include "import/rtf_text.h"
#include "import/utf16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    InputReader in{data, size};
    uint8_t control = in.byte();  // bits 0-2: the chosen encoding or none; bit 3: the last break kind
    uint8_t* bytes = exactCopy(in.data, in.size);
    MemoryDocument memory{bytes, in.size};

    DocumentState state;
    if (LOAD_FORMAT >= 0) {
        state.documentFormat = uint8_t(LOAD_FORMAT);
        state.formatFixed = true;
    }
    uint8_t chosen = control & 7;
    if (chosen <= UTF8) {
        state.documentEncoding = chosen;
        state.encodingChosen = true;
    }
    state.markupLastBreak = (control >> 3) % 3;

    DocumentText text;
    LoadFailure failure = LoadTooLarge;
    DocumentState before = state;
    bool ok = loadDocument(memoryDocumentFile(memory), state, text, &failure);
    // A memory file this small always loads, unless it is an archive that holds no readable document:
    // then the state stays as it was.
    // A gzip file is a container too: its inflated text may be damaged or hold nothing readable.
    bool archive = (in.size >= 4 && std::memcmp(in.data, "PK\3\4", 4) == 0) ||
                   (in.size >= 18 && std::memcmp(in.data, "\x1F\x8B\x08", 3) == 0);
    // A book's documents inflated ahead on helper threads: the same outcome as read one by one.
    if (archive) {
        setBookHelpers(0);
        DocumentState alone = before;
        DocumentText aloneText;
        LoadFailure aloneFailure = LoadTooLarge;
        bool aloneOk = loadDocument(memoryDocumentFile(memory), alone, aloneText, &aloneFailure);
        setBookHelpers(kHelpersByProcessors);
        FUZZ_CHECK(aloneOk == ok && aloneFailure == failure);
        FUZZ_CHECK(alone.documentFormat == state.documentFormat &&
                   alone.documentEncoding == state.documentEncoding && alone.fileSize == state.fileSize &&
                   alone.markupLastBreak == state.markupLastBreak);
        FUZZ_CHECK(aloneText.textLength == text.textLength &&
                   (!ok || std::memcmp(aloneText.text, text.text, text.textLength) == 0));
        std::free(aloneText.textBlock);
    }
    if (!ok) {
        FUZZ_CHECK(archive && failure != LoadOk && text.textBlock == nullptr);
        FUZZ_CHECK(state.documentFormat == before.documentFormat &&
                   state.encodingChosen == before.encodingChosen &&
                   state.documentEncoding == before.documentEncoding && state.fileSize == before.fileSize);
        std::free(bytes);
        return 0;
    }
    FUZZ_CHECK(failure == LoadOk);
    FUZZ_CHECK(state.fileSize == in.size);
    FUZZ_CHECK(text.text && text.text == text.textBlock && text.textLength >= 1);
    FUZZ_CHECK(state.documentFormat <= kLastFormat);
    // A text that converts to nothing shows as the empty document, in ANSI, or UTF-8 after a mark (an
    // archive's member may have one of its own).
    TextMark mark = textMarkOf(in.data, uint32_t(in.size));
    bool emptyDocument =
        text.textLength == 2 && text.text[0] == '\r' && text.text[1] == '\n' &&
        (state.documentEncoding == ANSI || ((mark != NoMark || archive) && state.documentEncoding == UTF8));
    // An empty file, or an empty member of an archive, always shows as an empty plain text.
    if (in.size == 0)
        FUZZ_CHECK(state.documentFormat == TXT);
    else if (LOAD_FORMAT >= 0 && !(archive && emptyDocument))
        FUZZ_CHECK(state.documentFormat == LOAD_FORMAT);
    FUZZ_CHECK(state.documentEncoding >= ANSI && state.documentEncoding <= UTF8);
    // UTF-16 is UTF-8 once decoded, whatever was chosen, and the RTF reader's text is UTF-8 always.
    // The marks of an archive's member are not in view here.
    bool utf16 = (mark == Utf16LeMark || mark == Utf16BeMark) && state.documentFormat != RTF;
    if (state.documentFormat == RTF)
        FUZZ_CHECK(state.documentEncoding == UTF8);
    else if (!archive && utf16)
        FUZZ_CHECK(state.documentEncoding == UTF8);
    else if (!archive && chosen <= UTF8 && !emptyDocument)
        FUZZ_CHECK(state.documentEncoding == chosen);
    FUZZ_CHECK(!state.encodingChosen);
    FUZZ_CHECK(state.markupLastBreak <= 2);
    // The longest growth: every byte a tab (four spaces), plus an indent and a paragraph end. An
    // archive's members are bounded by the loader's limit instead.
    if (!archive) FUZZ_CHECK(uint64_t(text.textLength) <= 4 * uint64_t(in.size) + 8);
    touchAll(text.text, text.textLength);

    uint32_t shown =
        convertToDisplay(text.text, text.textLength, state.documentEncoding, state.documentFormat);
    FUZZ_CHECK(shown <= text.textLength);
    touchAll(text.text, shown);

    std::free(text.textBlock);
    std::free(bytes);
    return 0;
}
