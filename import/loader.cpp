#include "import/loader.h"

#include <cstdlib>
#include <cstring>

#include "import/codepages.h"
#include "import/contents.h"
#include "import/declared_language.h"
#include "import/markdown.h"
#include "import/markup.h"
#include "import/office_text.h"
#include "import/output_block.h"
#include "import/reflow.h"
#include "import/rtf_reader.h"
#include "import/rtf_text.h"
#include "import/utf16.h"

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

// The whole file converted by its format into `out`; false when memory ran out.
bool convertByFormat(const DocumentFile& file, uint32_t size, DocumentState& state,
                     const TextLayoutHints& hints, OutputBlock& out, HeadingList* headings) {
    uint32_t capacity = size + kBlockReserve;
    if (!openOutput(out, capacity)) return false;
    auto* raw = static_cast<uint8_t*>(std::malloc(capacity));
    if (!raw) return false;
    uint32_t got = readWhole(file, 0, raw, size);
    if (state.documentFormat == RTF) {
        // The RTF's plain text is UTF-8, in a block of its own: it may be longer than the RTF.
        uint64_t room = uint64_t(got) * kRtfTextPerByte;
        auto* plain =
            room <= UINT32_MAX ? static_cast<uint8_t*>(std::malloc(room ? size_t(room) : 1)) : nullptr;
        if (!plain) {
            std::free(raw);
            return false;
        }
        layoutRtfPlainText(plain, readRtfText(raw, got, plain, uint32_t(room), nullptr, headings), out,
                           headings);
        std::free(plain);
    } else {
        uint8_t format = state.documentFormat;
        if (format == HTML || format == FB2) {
            convertMarkup(raw, got, out, state.markupLastBreak, state.contents);
        } else if (format == MD) {
            if (!convertMarkdown(raw, got, out, headings)) out.failed = true;
        } else if (format == DOCX || format == ODT || format == FB3) {
            if (!convertOfficeXml(format, raw, got, out, headings)) out.failed = true;
        } else {
            reflowPlainText(raw, got, hints, out, state.contents);
        }
    }
    std::free(raw);
    return !out.failed;
}

// The formats whose readers write UTF-8 whatever the bytes: XML documents and Markdown.
bool isUtf8Format(uint8_t format) { return format == DOCX || format == ODT || format == FB3 || format == MD; }

// The file after its UTF-8 mark, as the rest of the loader reads it.
struct SkippedFile {
    const DocumentFile* file;
    uint64_t skip;
};

uint32_t readSkipped(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
    const auto* skipped = static_cast<const SkippedFile*>(context);
    const DocumentFile& file = *skipped->file;
    return file.read ? file.read(file.context, offset + skipped->skip, buffer, count) : 0;
}

// The UTF-8 text of a file with a UTF-16 mark, in a new block; false with the reason when the text
// would not fit a 32-bit block with the reserve, or memory ran out.
bool decodeUtf16File(const DocumentFile& file, uint32_t size, bool bigEndian, MemoryDocument& decoded,
                     LoadFailure& failure) {
    uint32_t units = size - 2;
    uint64_t capacity = utf8Capacity(units);
    if (capacity > uint64_t(UINT32_MAX) - kBlockReserve) {
        failure = LoadTooLarge;
        return false;
    }
    auto* raw = static_cast<uint8_t*>(std::malloc(units ? units : 1));
    auto* text = static_cast<uint8_t*>(std::malloc(capacity ? size_t(capacity) : 1));
    if (!raw || !text) {
        std::free(raw);
        std::free(text);
        failure = LoadNoMemory;
        return false;
    }
    uint32_t got = readWhole(file, 2, raw, units);
    decoded.bytes = text;
    decoded.size = utf16ToUtf8(raw, got, bigEndian, text);
    std::free(raw);
    return true;
}

// The load of a file's text (after any mark): detection, conversion and the encoding. A marked text
// is UTF-8 without a guess, unless a known encoding was chosen for a UTF-8 one. The text of an RTF is
// never guessed and no encoding chosen holds for it: its encoding is the reader's, UTF-8.
bool loadText(const DocumentFile& file, TextMark mark, DocumentState& state, RawText& text,
              LoadFailure& result, HeadingList* headings) {
    auto size = uint32_t(file.size);
    bool emptyText = size == 0;
    if (!emptyText) {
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
        if (state.documentFormat == HTML || state.documentFormat == FB2)
            findDeclaredLanguage(sample, n, state.declaredLanguage);
        std::free(sample);

        OutputBlock out;
        if (!convertByFormat(file, size, state, hints, out, headings)) {
            std::free(out.data);
            if (headings) releaseHeadings(*headings);
            result = LoadNoMemory;
            return false;
        }
        // A text of nothing but spaces reflows to nothing; it shows like an empty file.
        if (out.length == 0) {
            std::free(out.data);
            emptyText = true;
        } else {
            bool chosen = state.encodingChosen && state.documentEncoding != EncodingNone;
            bool marked = mark != NoMark && (mark != Utf8Mark || !chosen);
            if (state.documentFormat == RTF || marked || (!chosen && isUtf8Format(state.documentFormat))) {
                state.documentEncoding = UTF8;
            } else if (!chosen) {
                state.documentEncoding = guessEncoding(out.data, out.length);
            }
            if (state.contents && state.documentFormat == TXT)
                gatherChapterLines(out.data, out.length, state.documentEncoding, *state.contents);
            state.encodingChosen = false;
            text.text = out.data;
            text.textLength = out.length;
            text.textBlock = out.data;
        }
    }
    if (emptyText) {
        // Nothing after the mark: a plain text, unless a format was chosen for the file.
        if (size == 0 && !state.formatFixed) state.documentFormat = TXT;
        if (!loadEmptyText(state, text, result)) return false;
        if (mark != NoMark || state.documentFormat == RTF) state.documentEncoding = UTF8;
    }
    return true;
}

}  // namespace

bool loadEmptyText(DocumentState& state, RawText& text, LoadFailure& failure) {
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

bool loadOneDocument(const DocumentFile& file, DocumentState& state, RawText& text, LoadFailure* failure,
                     HeadingList* headings) {
    LoadFailure reason = LoadOk;
    LoadFailure& result = failure ? *failure : reason;
    result = LoadOk;
    text = RawText();
    state.fileSize = uint32_t(file.size);
    state.declaredLanguage[0] = 0;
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

    // A byte-order mark is no character of the text: after a UTF-8 one the file is read from its
    // fourth byte on, a UTF-16 text is decoded to UTF-8 first.
    uint8_t head[3] = {};
    TextMark mark = textMarkOf(head, readWhole(file, 0, head, size < 3 ? size : 3));
    if (mark == Utf16LeMark || mark == Utf16BeMark) {
        MemoryDocument decoded = {};
        if (!decodeUtf16File(file, size, mark == Utf16BeMark, decoded, result)) return false;
        bool loaded = loadText(memoryDocumentFile(decoded), mark, state, text, result, headings);
        std::free(const_cast<uint8_t*>(decoded.bytes));
        return loaded;
    }
    SkippedFile skipped = {&file, markLength(mark)};
    DocumentFile source = file;
    if (mark == Utf8Mark) {
        source.size = size - skipped.skip;
        source.read = readSkipped;
        source.context = &skipped;
    }
    return loadText(source, mark, state, text, result, headings);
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
