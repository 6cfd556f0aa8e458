#include "import/containers/archive.h"

#include <cstdlib>
#include <cstring>

#include "base/ascii.h"
#include "import/containers/book_contents.h"
#include "import/containers/epub.h"
#include "import/containers/office.h"
#include "import/containers/read_ahead.h"
#include "import/containers/spine_reader.h"
#include "import/declared_language.h"
#include "import/loader.h"
#include "import/markup.h"
#include "import/output_block.h"

namespace {

const char* const kDocumentExtensions[] = {".fb2", ".txt", ".htm", ".html",
                                           ".rtf", ".xml", ".md",  ".markdown"};
const char kContainerPath[] = "META-INF/container.xml";
const char kMimetypePath[] = "mimetype";
const char kEpubMimetype[] = "application/epub+zip";
constexpr uint32_t kMimetypeLimit = 256;

bool endsWith(const ZipEntry& e, const char* suffix) {
    uint32_t n = uint32_t(std::strlen(suffix));
    if (e.nameLength < n) return false;
    const uint8_t* tail = e.name + e.nameLength - n;
    for (uint32_t i = 0; i < n; ++i)
        if (asciiLower(tail[i]) != uint8_t(suffix[i])) return false;
    return true;
}

LoadFailure failureOf(ZipStatus status) {
    return status == ZipNoMemory ? LoadNoMemory : status == ZipTooLarge ? LoadTooLarge : LoadBadArchive;
}

bool loadMember(const ZipArchive& zip, DocumentState& state, RawText& text, LoadFailure& failure,
                HeadingList* headings) {
    int32_t index = findDocumentMember(zip);
    if (index < 0) {
        failure = LoadBadArchive;
        return false;
    }
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ZipStatus status = readZipEntry(zip, uint32_t(index), kMaxMemberSize, &bytes, &size);
    if (status != ZipOk) {
        failure = failureOf(status);
        return false;
    }
    MemoryDocument member = {bytes, size};
    // A member that is Markdown by its name is read as Markdown, the format left unfixed.
    const ZipEntry& entry = zip.entries[index];
    bool markdown = !state.formatFixed && (endsWith(entry, ".md") || endsWith(entry, ".markdown"));
    if (markdown) {
        state.formatFixed = true;
        state.documentFormat = MD;
    }
    bool loaded = loadOneDocument(memoryDocumentFile(member), state, text, &failure, headings);
    if (markdown) state.formatFixed = false;
    std::free(bytes);
    return loaded;
}

// A member read whole, released when it goes.
struct MemberBytes {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ~MemberBytes() { std::free(bytes); }
    ZipStatus read(const ZipArchive& zip, int32_t index, uint32_t limit) {
        std::free(bytes);
        bytes = nullptr;
        size = 0;
        return index < 0 ? ZipDamaged : readZipEntry(zip, uint32_t(index), limit, &bytes, &size);
    }
};

// The package document's path and bytes, by way of the container.
ZipStatus readPackage(const ZipArchive& zip, char* path, uint32_t& pathLength, MemberBytes& package) {
    MemberBytes container;
    ZipStatus status =
        container.read(zip, findZipEntry(zip, kContainerPath, sizeof kContainerPath - 1), kMaxPackageSize);
    if (status != ZipOk) return status;
    if (!findPackagePath(container.bytes, container.size, path, kMaxArchivePath, &pathLength))
        return ZipDamaged;
    return package.read(zip, findZipEntry(zip, path, pathLength), kMaxPackageSize);
}

// Appends one spine document's text; a document without any text adds nothing, and every other one
// but the last ends in a paragraph end, so that the next starts a new paragraph with its own indent.
bool appendPart(const SpinePart& part, bool last, OutputBlock& out, uint8_t& lastBreak, Contents* contents) {
    uint32_t start = out.length;
    // A UTF-8 byte-order mark is no character of the text.
    uint32_t skip = part.size >= 3 && std::memcmp(part.bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    convertMarkup(part.bytes + skip, part.size - skip, out, lastBreak, contents);
    if (out.failed) return false;
    if (last) return true;
    uint32_t end = out.length;
    while (end > start && out.data[end - 1] == ' ') --end;
    bool text = false;
    for (uint32_t i = start; i < end && !text; ++i)
        text = out.data[i] != ' ' && out.data[i] != '\r' && out.data[i] != '\n';
    if (!text) {
        out.length = start;
        return true;
    }
    out.length = end;
    if (out.data[end - 1] != '\n') return putSmall(out, kCrLf, sizeof kCrLf);
    return true;
}

struct Book {
    const ZipArchive& zip;
    char packagePath[kMaxArchivePath];
    uint32_t packagePathLength = 0;
    MemberBytes package;
    EpubSpine spine;
    SpineReader* reader = nullptr;
    BookTargets targets;
    explicit Book(const ZipArchive& archive) : zip(archive) {}
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    ~Book() {
        closeSpineReader(reader);
        releaseSpine(spine);
        releaseBookTargets(targets);
    }
};

// The block a book's text starts in: what its spine documents declare, with `perPart` bytes more for
// each, but never more than four times the archive (a header's word is believed no further) nor the
// loader's limit. A text that turns out longer grows its block.
uint32_t firstCapacity(const Book& book, uint32_t perPart) {
    uint64_t wanted = uint64_t(declaredSpineSize(*book.reader)) + uint64_t(perPart) * book.spine.count;
    uint64_t most = uint64_t(book.zip.file->size) * 4;
    if (wanted > most) wanted = most;
    if (wanted > kMaxMemberSize) wanted = kMaxMemberSize;
    return uint32_t(wanted) + kBlockReserve;
}

bool loadBookAsMarkup(Book& book, DocumentState& state, RawText& text, LoadFailure& failure) {
    bool chosen = state.encodingChosen && state.documentEncoding != EncodingNone;
    OutputBlock out;
    if (!openOutput(out, firstCapacity(book, 0))) {
        failure = LoadNoMemory;
        return false;
    }
    for (uint32_t i = 0; i < book.spine.count; ++i) {
        SpinePart part;
        ZipStatus status = takeSpinePart(*book.reader, i, part);
        if (state.contents && status == ZipOk)
            beginBookPart(*state.contents, i, out.length, part.bytes, part.size);
        if (status == ZipOk &&
            !appendPart(part, i + 1 == book.spine.count, out, state.markupLastBreak, state.contents))
            status = ZipNoMemory;
        if (status != ZipOk) {
            std::free(out.data);
            failure = failureOf(status);
            return false;
        }
    }
    if (state.contents) finishBookContents(*state.contents, out.data, out.length);
    if (out.length == 0) {
        std::free(out.data);
        return loadEmptyText(state, text, failure);  // one empty line, as an empty file gives
    }
    if (!chosen) state.documentEncoding = UTF8;
    state.encodingChosen = false;
    text.text = out.data;
    text.textLength = out.length;
    text.textBlock = out.data;
    return true;
}

// TXT or RTF chosen for a book: its documents as one file of that format, whose contents are that
// format's (the navigation's targets are no places in it).
bool loadBookAsFile(Book& book, DocumentState& state, RawText& text, LoadFailure& failure) {
    if (state.contents) state.contents->book = nullptr;
    OutputBlock joined;
    if (!openOutput(joined, firstCapacity(book, sizeof kCrLf))) {
        failure = LoadNoMemory;
        return false;
    }
    for (uint32_t i = 0; i < book.spine.count; ++i) {
        SpinePart part;
        ZipStatus status = takeSpinePart(*book.reader, i, part);
        if (status == ZipOk &&
            !(putRun(joined, part.bytes, part.size) && putSmall(joined, kCrLf, sizeof kCrLf)))
            status = ZipNoMemory;
        if (status != ZipOk) {
            std::free(joined.data);
            failure = failureOf(status);
            return false;
        }
    }
    // The book's text is UTF-8 as a plain text too; the RTF reader writes the system's code page.
    if (state.documentFormat == TXT && !(state.encodingChosen && state.documentEncoding != EncodingNone)) {
        state.documentEncoding = UTF8;
        state.encodingChosen = true;
    }
    MemoryDocument memory = {joined.data, joined.length};
    bool loaded = loadOneDocument(memoryDocumentFile(memory), state, text, &failure);
    std::free(joined.data);
    return loaded;
}

bool loadBook(const ZipArchive& zip, const DocumentFile& file, DocumentState& state, RawText& text,
              LoadFailure& failure) {
    Book book(zip);
    ZipStatus status = readPackage(zip, book.packagePath, book.packagePathLength, book.package);
    if (status != ZipOk) {
        failure = failureOf(status);
        return false;
    }
    EpubStatus spine = readSpine(book.package.bytes, book.package.size, book.spine);
    if (spine != EpubOk) {
        failure = spine == EpubNoMemory ? LoadNoMemory : LoadBadArchive;
        return false;
    }
    // The navigation is read before the spine reader's helpers start: they read the archive's file
    // under the reader's lock, which this read does not take.
    if (state.contents)
        readBookTargets(zip, book.packagePath, book.packagePathLength, book.spine, book.targets,
                        *state.contents);
    book.reader = openSpineReader(zip, file, book.packagePath, book.packagePathLength, book.spine);
    if (!book.reader) {
        failure = LoadNoMemory;
        return false;
    }
    if (!state.formatFixed) state.documentFormat = HTML;
    bool loaded = state.documentFormat == HTML || state.documentFormat == FB2
                      ? loadBookAsMarkup(book, state, text, failure)
                      : loadBookAsFile(book, state, text, failure);
    if (loaded) findDeclaredLanguage(book.package.bytes, book.package.size, state.declaredLanguage);
    return loaded;
}

}  // namespace

int32_t findDocumentMember(const ZipArchive& zip) {
    for (uint32_t i = 0; i < zip.count; ++i)
        for (const char* extension : kDocumentExtensions)
            if (endsWith(zip.entries[i], extension)) return int32_t(i);
    for (uint32_t i = 0; i < zip.count; ++i)
        if (!isZipFolder(zip.entries[i])) return int32_t(i);
    return -1;
}

bool isEpub(const ZipArchive& zip) {
    if (findZipEntry(zip, kContainerPath, sizeof kContainerPath - 1) >= 0) return true;
    int32_t index = findZipEntry(zip, kMimetypePath, sizeof kMimetypePath - 1);
    MemberBytes mimetype;
    if (index < 0 || mimetype.read(zip, index, kMimetypeLimit) != ZipOk) return false;
    uint32_t n = mimetype.size;
    while (n &&
           (mimetype.bytes[n - 1] == ' ' || mimetype.bytes[n - 1] == '\r' || mimetype.bytes[n - 1] == '\n'))
        --n;
    return n == sizeof kEpubMimetype - 1 && std::memcmp(mimetype.bytes, kEpubMimetype, n) == 0;
}

bool loadArchive(const DocumentFile& file, DocumentState& state, RawText& text, LoadFailure* failure,
                 HeadingList* headings) {
    LoadFailure reason = LoadOk;
    LoadFailure& result = failure ? *failure : reason;
    result = LoadOk;
    text = RawText();
    if (file.size > uint64_t(UINT32_MAX) - kBlockReserve) {
        result = LoadTooLarge;
        return false;
    }
    ReadAhead ahead;
    DocumentFile source = ahead.view(file);
    ZipArchive zip;
    ZipStatus status = openZip(source, zip);
    if (status != ZipOk) {
        result = failureOf(status);
        return false;
    }
    DocumentState loaded = state;
    bool ok = false;
    if (OfficeKind kind = officeKindOf(zip)) {
        ok = loadOffice(zip, kind, loaded, text, result, headings);
    } else {
        ok = isEpub(zip) ? loadBook(zip, file, loaded, text, result)
                         : loadMember(zip, loaded, text, result, headings);
    }
    closeZip(zip);
    if (!ok) return false;
    loaded.fileSize = uint32_t(file.size);
    state = loaded;
    return true;
}
