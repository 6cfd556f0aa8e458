// The whole load pipeline over a memory file: detection (unless the format is fixed), conversion by
// format, the encoding guess, then the display conversion the open command does next. Built once per
// format: LOAD_FORMAT is TXT, HTML, FB2 or RTF (fixed), or -1 for detection. RTF goes through the core
// layout step with the input standing for the plain text the rich edit control gives back. A UTF-16
// mark makes the text UTF-8 whatever was chosen.
#include "fuzz/fuzz_support.h"
#include "import/codepages.h"
#include "import/loader.h"
#include "import/rtf_text.h"
#include "import/utf16.h"

namespace {

// The control's output is the file's bytes, cut to the scratch block.
uint32_t plainTextConverter(void*, const DocumentFile& file, uint8_t* scratch, uint32_t capacity) {
    uint32_t n = file.size < capacity ? uint32_t(file.size) : capacity;
    return file.read(file.context, 0, scratch, n);
}

}  // namespace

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
    bool ok = loadDocument(memoryDocumentFile(memory), state, plainTextConverter, nullptr, text, &failure);
    FUZZ_CHECK(ok);  // a memory file this small always loads
    FUZZ_CHECK(failure == LoadOk);
    FUZZ_CHECK(state.fileSize == in.size);
    FUZZ_CHECK(text.text && text.text == text.textBlock && text.textLength >= 1);
    FUZZ_CHECK(state.documentFormat <= FB2);
    // An empty file always shows as an empty plain text.
    if (in.size == 0) FUZZ_CHECK(state.documentFormat == TXT);
    else if (LOAD_FORMAT >= 0) FUZZ_CHECK(state.documentFormat == LOAD_FORMAT);
    FUZZ_CHECK(state.documentEncoding >= ANSI && state.documentEncoding <= UTF8);
    // A text that converts to nothing shows as the empty document, in ANSI, or UTF-8 after a mark.
    TextMark mark = textMarkOf(in.data, uint32_t(in.size));
    bool emptyDocument = text.textLength == 2 && text.text[0] == '\r' && text.text[1] == '\n' &&
                         (state.documentEncoding == ANSI || (mark != NoMark && state.documentEncoding == UTF8));
    // UTF-16 is UTF-8 once decoded, whatever was chosen; only the rich edit control's text is not.
    bool utf16 = (mark == Utf16LeMark || mark == Utf16BeMark) && state.documentFormat != RTF;
    if (utf16) FUZZ_CHECK(state.documentEncoding == UTF8);
    else if (chosen <= UTF8 && !emptyDocument) FUZZ_CHECK(state.documentEncoding == chosen);
    FUZZ_CHECK(!state.encodingChosen);
    FUZZ_CHECK(state.markupLastBreak <= 2);
    // The longest growth: every byte a tab (four spaces), plus an indent and a paragraph end.
    FUZZ_CHECK(uint64_t(text.textLength) <= 4 * uint64_t(in.size) + 8);
    touchAll(text.text, text.textLength);

    uint32_t shown = convertToDisplay(text.text, text.textLength, state.documentEncoding, state.documentFormat);
    FUZZ_CHECK(shown <= text.textLength);
    touchAll(text.text, shown);

    std::free(text.textBlock);
    std::free(bytes);
    return 0;
}
