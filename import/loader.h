// The loader: reads a whole document through a DocumentFile, drops a byte-order mark (a UTF-16 text is
// decoded to UTF-8 first), detects its format unless it is fixed, converts it to raw text (paragraphs
// with CR LF ends, still in the file's code page) and guesses the code page unless one was chosen or
// a mark says UTF-8. The result is one malloc'd block, the document's RawText; the caller owns it and
// releases it with free (the display conversion, import/display_text.h, makes the text on screen of it).
#pragma once

#include <cstdint>

#include "import/headings.h"
#include "settings/document_types.h"

constexpr uint32_t kSamplePrefix = 30000;    // bytes sampled for detection and the layout hints
constexpr uint32_t kDetectionWindow = 3000;  // bytes of the sample the format detection looks at
constexpr uint32_t kBlockReserve = 20000;    // bytes the output and raw blocks get beyond the file size

// The file being loaded, as the loader sees it: the shell passes an open file, tests pass memory.
// read copies up to `count` bytes from `offset` into `buffer` and returns the number copied (fewer at
// the end of the file or on a read error).
struct DocumentFile {
    uint64_t size = 0;
    uint32_t (*read)(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) = nullptr;
    void* context = nullptr;
};

// The loader's output, the raw text: paragraphs with CR LF ends in the file's code page, bytes, no
// terminator. One malloc'd block, text == textBlock.
struct RawText {
    uint8_t* text = nullptr;
    uint32_t textLength = 0;  // in bytes
    void* textBlock = nullptr;
};

enum LoadFailure : uint8_t {
    LoadOk = 0,
    LoadTooLarge,    // the file does not fit the 32-bit text the program works with
    LoadNoMemory,    // a block could not be allocated or grown
    LoadBadArchive,  // a zip archive or book that is damaged, refused, or holds no document
};

// The format of a document from its first bytes (at most kSamplePrefix of them).
DocumentFormat detectFormat(const uint8_t* sample, uint32_t length);

// Loads the file as it stands, never as an archive (loadDocument in import/load_document.h takes
// archives too): sets state.fileSize, may change state.documentFormat (unless formatFixed) and
// state.documentEncoding (unless encodingChosen and an encoding is known; a file with a UTF-16 mark is
// UTF-8 text once decoded, whatever was chosen; an RTF document is always UTF-8, the reader's text),
// keeps state.markupLastBreak, and
// clears state.encodingChosen. On success fills `text` (text, textLength, textBlock; at least one byte)
// and returns true. On failure returns false with `text` empty, nothing allocated, encodingChosen
// untouched and the reason in *failure (when given).
// A DOCX, ODT, FB3 or Markdown text (by a chosen format) is UTF-8 unless an encoding was chosen; the
// headings its reader finds go into `headings` when given.
bool loadOneDocument(const DocumentFile& file, DocumentState& state, RawText& text, LoadFailure* failure,
                     HeadingList* headings = nullptr);

// The text of an empty document (and of a book with nothing to show): one empty line in
// Windows-1251, ANSI, the encoding not chosen. False (LoadNoMemory in failure) when no block is left.
bool loadEmptyText(DocumentState& state, RawText& text, LoadFailure& failure);

// A DocumentFile over bytes in memory (tests, and any caller that has the file already).
struct MemoryDocument {
    const uint8_t* bytes;
    uint64_t size;
};
DocumentFile memoryDocumentFile(const MemoryDocument& memory);
