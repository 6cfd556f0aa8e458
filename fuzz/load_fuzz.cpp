// The whole load pipeline over a memory file: detection (unless the format is fixed), conversion by
// format, the encoding guess, then the display conversion the open command does next. Built once per
// format: LOAD_FORMAT is TXT, HTML, FB2 or RTF (fixed), or -1 for detection. A UTF-16 mark makes the
// text UTF-8 whatever was chosen. An input that starts as a zip archive goes through the archive's
// document instead, and loads the same with and without the threads that inflate a book ahead; so
// does a gzip file's inflated text.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "import/codepages.h"
#include "import/containers/spine_reader.h"
#include "import/display_text.h"
#include "import/load_document.h"
#include "import/rtf_text.h"
#include "import/utf16.h"

namespace {

// The longest text the converters make of n bytes, from their rules (a UTF-16 text is decoded to UTF-8
// first, and its n are those of UTF-8):
// - markup: four spaces first; a tag writes at most two breaks (12 bytes), a heading tag of four bytes
//   ("<h1>", "<ol>") after one byte of text, 13 bytes for 5; and the last tag's breaks come once more
//   at the end, after text: 4 + 12 + 13n / 5 ("<h3>[" gives 29);
// - plain text: a tab is four spaces, a line end at most CR LF: 4n; a text that reflows to nothing
//   is the empty document's CR LF;
// - RTF: the reader writes at most three bytes of UTF-8 for a byte it reads, one for a tab, and two
//   for a paragraph end of two bytes at least (a backslash and a line end); the layout makes a tab four
//   spaces and puts four spaces before a paragraph that starts with neither: 4n + 3 (one byte that
//   reads as a three-byte character, under its indent, gives 7).
uint64_t longestText(uint8_t format, uint64_t n) {
    switch (format) {
    case HTML:
    case FB2: return (13 * n + 80) / 5;
    case RTF: return 4 * n + 3;
    default: return 4 * n > 2 ? 4 * n : 2;
    }
}

// The bytes the converter reads: the file's, or the UTF-8 of a text with a UTF-16 mark.
uint64_t convertedBytes(const InputReader& in, TextMark mark) {
    if (mark != Utf16LeMark && mark != Utf16BeMark) return in.size;
    auto units = uint32_t(in.size - 2);
    auto* utf8 = static_cast<uint8_t*>(std::malloc(size_t(utf8Capacity(units)) + 1));
    if (!utf8) std::abort();
    uint32_t n = utf16ToUtf8(in.data + 2, units, mark == Utf16BeMark, utf8);
    std::free(utf8);
    return n;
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

    RawText text;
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
        RawText aloneText;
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
    // An archive's members are bounded by the loader's limit instead.
    if (!archive)
        FUZZ_CHECK(uint64_t(text.textLength) <= longestText(state.documentFormat, convertedBytes(in, mark)));
    touchAll(text.text, text.textLength);

    // The text on screen, as the open command makes it: at most a unit a byte, in a block of its own.
    uint32_t rawLength = text.textLength;
    DocumentText shown;
    FUZZ_CHECK(makeDisplayText(text, state.documentEncoding, state.documentFormat, shown));
    FUZZ_CHECK(shown.textLength <= rawLength && shown.text == shown.textBlock && !text.textBlock);
    for (uint32_t i = 0; i < shown.textLength; ++i) FUZZ_CHECK(shown.text[i] != 0);
    std::free(shown.textBlock);
    std::free(bytes);
    return 0;
}
