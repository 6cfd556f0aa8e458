#include "import/archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "import/epub.h"
#include "import/markup.h"
#include "import/output_block.h"

namespace {

const char* const kDocumentExtensions[] = {".fb2", ".txt", ".htm", ".html", ".rtf", ".xml"};
const char kContainerPath[] = "META-INF/container.xml";
const char kMimetypePath[] = "mimetype";
const char kEpubMimetype[] = "application/epub+zip";
constexpr uint32_t kMimetypeLimit = 256;
// What each spine document costs of a book's budget at the least, so that a spine naming one empty
// document a million times is refused as soon as one of many does, instead of being read a million times.
constexpr uint32_t kLeastPartCost = 1024;

// The archive is read ahead in blocks of this size: a book's members follow one another in the file,
// and each of its chapters would otherwise cost two reads of the file (the local header, the data).
constexpr uint32_t kReadAheadSize = 256u << 10;

// A DocumentFile that serves short reads from a block read ahead of them; a read of half the block or
// more goes to the file directly. It gives exactly the bytes the file gives.
struct ReadAhead {
    const DocumentFile* file = nullptr;
    uint8_t* block = nullptr;
    uint64_t start = 0;   // the file offset of the block's first byte
    uint32_t filled = 0;  // bytes of the block read from the file
    ~ReadAhead() { std::free(block); }

    static uint32_t read(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
        auto& ahead = *static_cast<ReadAhead*>(context);
        const DocumentFile& file = *ahead.file;
        if (count >= kReadAheadSize / 2 || !file.read)
            return file.read ? file.read(file.context, offset, buffer, count) : 0;
        if (!ahead.block) ahead.block = static_cast<uint8_t*>(std::malloc(kReadAheadSize));
        if (!ahead.block) return file.read(file.context, offset, buffer, count);
        if (offset < ahead.start || offset + count > ahead.start + ahead.filled) {
            uint64_t rest = offset < file.size ? file.size - offset : 0;
            uint32_t wanted = rest < kReadAheadSize ? uint32_t(rest) : kReadAheadSize;
            ahead.start = offset;
            ahead.filled = wanted ? file.read(file.context, offset, ahead.block, wanted) : 0;
            if (ahead.filled > wanted) ahead.filled = 0;
        }
        uint64_t from = offset - ahead.start;
        uint32_t available = from < ahead.filled ? ahead.filled - uint32_t(from) : 0;
        uint32_t n = available < count ? available : count;
        if (n) std::memcpy(buffer, ahead.block + from, n);
        return n;
    }
    DocumentFile view(const DocumentFile& underlying) {
        file = &underlying;
        DocumentFile ahead = underlying;
        ahead.read = read;
        ahead.context = this;
        return ahead;
    }
};

inline uint8_t lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

bool endsWith(const ZipEntry& e, const char* suffix) {
    uint32_t n = uint32_t(std::strlen(suffix));
    if (e.nameLength < n) return false;
    const uint8_t* tail = e.name + e.nameLength - n;
    for (uint32_t i = 0; i < n; ++i)
        if (lower(tail[i]) != uint8_t(suffix[i])) return false;
    return true;
}

// Meant for failing statuses only: whatever is neither lack of memory nor excess size, ZipOk
// included, comes out as LoadBadArchive.
LoadFailure failureOf(ZipStatus status) {
    return status == ZipNoMemory ? LoadNoMemory : status == ZipTooLarge ? LoadTooLarge : LoadBadArchive;
}

// The text of a book with nothing to show: one empty line, as an empty file gives.
bool emptyText(DocumentState& state, DocumentText& text, LoadFailure& failure) {
    auto* block = static_cast<uint8_t*>(std::malloc(5));
    if (!block) {
        failure = LoadNoMemory;
        return false;
    }
    block[0] = '\r';
    block[1] = '\n';
    // text and textBlock share one block, which now belongs to the caller's DocumentText.
    text.text = block;
    text.textLength = 2;
    text.textBlock = block;
    state.documentEncoding = ANSI;
    state.encodingChosen = false;
    return true;
}

bool loadMember(const ZipArchive& zip, DocumentState& state, DocumentText& text, LoadFailure& failure) {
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
    // The member's bytes are only lent to the loader and freed right after it, so the loaded text
    // must not point into them.
    MemoryDocument member = {bytes, size};
    bool loaded = loadOneDocument(memoryDocumentFile(member), state, text, &failure);
    std::free(bytes);
    return loaded;
}

// The entries sorted by name, so that a book of many documents finds each in log time.
struct NameIndex {
    const ZipArchive* zip;
    uint32_t* order = nullptr;
    bool build(const ZipArchive& archive) {
        zip = &archive;
        order =
            static_cast<uint32_t*>(std::malloc(archive.count ? size_t(archive.count) * sizeof(uint32_t) : 1));
        if (!order) return false;
        for (uint32_t i = 0; i < archive.count; ++i) order[i] = i;
        const ZipEntry* entries = archive.entries;
        // Equal names keep directory order: the first of them is the one found.
        std::stable_sort(order, order + archive.count, [entries](uint32_t a, uint32_t b) {
            return less(entries[a].name, entries[a].nameLength, entries[b].name, entries[b].nameLength);
        });
        return true;
    }
    static bool less(const uint8_t* a, uint32_t an, const uint8_t* b, uint32_t bn) {
        int c = std::memcmp(a, b, an < bn ? an : bn);
        return c < 0 || (c == 0 && an < bn);
    }
    int32_t find(const char* name, uint32_t length) const {
        const auto* key = reinterpret_cast<const uint8_t*>(name);
        const ZipEntry* entries = zip->entries;
        const uint32_t* at = std::lower_bound(order, order + zip->count, 0u, [&](uint32_t i, uint32_t) {
            return less(entries[i].name, entries[i].nameLength, key, length);
        });
        if (at == order + zip->count) return -1;
        const ZipEntry& e = entries[*at];
        return e.nameLength == length && std::memcmp(e.name, key, length) == 0 ? int32_t(*at) : -1;
    }
    ~NameIndex() { std::free(order); }
};

// A member read whole, released when it goes.
struct MemberBytes {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ~MemberBytes() { std::free(bytes); }
    ZipStatus read(const ZipArchive& zip, int32_t index, uint32_t limit) {
        // Reading again drops the former bytes; clearing the pointer before the read keeps the
        // destructor from freeing them twice if the read fails.
        std::free(bytes);
        bytes = nullptr;
        size = 0;
        // A failed lookup's -1 can be passed straight in; it counts as damage and ends as
        // LoadBadArchive.
        return index < 0 ? ZipDamaged : readZipEntry(zip, uint32_t(index), limit, &bytes, &size);
    }
};

// The package document's path and bytes, by way of the container.
ZipStatus readPackage(const ZipArchive& zip, char* path, uint32_t& pathLength, MemberBytes& package) {
    // The container is needed only until the path is copied into the caller's buffer, so it is
    // released on return.
    MemberBytes container;
    ZipStatus status =
        container.read(zip, findZipEntry(zip, kContainerPath, sizeof kContainerPath - 1), kMaxPackageSize);
    if (status != ZipOk) return status;
    if (!findPackagePath(container.bytes, container.size, path, kMaxArchivePath, &pathLength))
        return ZipDamaged;
    return package.read(zip, findZipEntry(zip, path, pathLength), kMaxPackageSize);
}

// One spine document's bytes, in the book's reader.
struct Part {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

// Appends one spine document's text; a document without any text adds nothing, and every other one
// but the last ends in a paragraph end, so that the next starts a new paragraph with its own indent.
bool appendPart(const Part& part, bool last, OutputBlock& out, uint8_t& lastBreak) {
    uint32_t start = out.length;
    // A UTF-8 byte-order mark is no character of the text.
    uint32_t skip = part.size >= 3 && std::memcmp(part.bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    convertMarkup(part.bytes + skip, part.size - skip, out, lastBreak);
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
    NameIndex names;
    char packagePath[kMaxArchivePath];
    uint32_t packagePathLength = 0;
    MemberBytes package;
    EpubSpine spine;
    ZipReader reader;  // the spine documents are read one after another through it
    uint32_t budget =
        kMaxMemberSize;  // what the spine documents may still inflate to (each at least kLeastPartCost)
    explicit Book(const ZipArchive& archive) : zip(archive) {}
    ~Book() {
        releaseSpine(spine);
        releaseZipReader(reader);
    }

    // Spine document i; its bytes stay valid until the next part is read.
    ZipStatus readPart(uint32_t i, Part& part) {
        part = Part();
        char path[kMaxArchivePath];
        uint32_t length = 0;
        if (!resolveHref(packagePath, packagePathLength, spine.parts[i].href, spine.parts[i].hrefLength, path,
                         sizeof path, &length))
            return ZipDamaged;
        if (budget < kLeastPartCost) return ZipTooLarge;
        int32_t index = names.find(path, length);
        ZipStatus status = index < 0
                               ? ZipDamaged
                               : readZipMember(zip, uint32_t(index), budget, reader, &part.bytes, &part.size);
        budget -= part.size > kLeastPartCost ? part.size : kLeastPartCost;
        return status;
    }
};

bool loadBookAsMarkup(Book& book, DocumentState& state, DocumentText& text, LoadFailure& failure) {
    bool chosen = state.encodingChosen && state.documentEncoding != EncodingNone;
    OutputBlock out;
    uint64_t capacity = uint64_t(book.zip.file->size) * 4 + kBlockReserve;
    if (!openOutput(out, uint32_t(capacity < kMaxMemberSize ? capacity : kMaxMemberSize))) {
        failure = LoadNoMemory;
        return false;
    }
    for (uint32_t i = 0; i < book.spine.count; ++i) {
        Part part;
        ZipStatus status = book.readPart(i, part);
        if (status == ZipOk && !appendPart(part, i + 1 == book.spine.count, out, state.markupLastBreak))
            status = ZipNoMemory;
        if (status != ZipOk) {
            std::free(out.data);
            failure = failureOf(status);
            return false;
        }
    }
    if (out.length == 0) {
        std::free(out.data);
        return emptyText(state, text, failure);
    }
    if (!chosen) state.documentEncoding = UTF8;
    state.encodingChosen = false;
    text.text = out.data;
    text.textLength = out.length;
    text.textBlock = out.data;
    return true;
}

// TXT or RTF chosen for a book: its documents as one file of that format.
bool loadBookAsFile(Book& book, DocumentState& state, DocumentText& text, LoadFailure& failure) {
    OutputBlock joined;
    if (!openOutput(joined, kBlockReserve)) {
        failure = LoadNoMemory;
        return false;
    }
    for (uint32_t i = 0; i < book.spine.count; ++i) {
        Part part;
        ZipStatus status = book.readPart(i, part);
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

bool loadBook(const ZipArchive& zip, DocumentState& state, DocumentText& text, LoadFailure& failure) {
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
    if (!book.names.build(zip)) {
        failure = LoadNoMemory;
        return false;
    }
    if (!state.formatFixed) state.documentFormat = HTML;
    if (state.documentFormat == HTML || state.documentFormat == FB2)
        return loadBookAsMarkup(book, state, text, failure);
    return loadBookAsFile(book, state, text, failure);
}

}  // namespace

// The first member with a known extension wins over any earlier one without: "a.jpg", "b.TXT"
// gives 1. Failing that, the first that is no folder is taken, and -1 means there are only folders
// or no entries.
int32_t findDocumentMember(const ZipArchive& zip) {
    for (uint32_t i = 0; i < zip.count; ++i)
        for (const char* extension : kDocumentExtensions)
            if (endsWith(zip.entries[i], extension)) return int32_t(i);
    for (uint32_t i = 0; i < zip.count; ++i)
        if (!isZipFolder(zip.entries[i])) return int32_t(i);
    return -1;
}

// The container's presence is enough and it is not read here. Otherwise the mimetype member must
// match exactly after trailing blanks and line ends are dropped; one that cannot be read within
// kMimetypeLimit means no book.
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

bool loadArchive(const DocumentFile& file, DocumentState& state, DocumentText& text, LoadFailure* failure) {
    LoadFailure reason = LoadOk;
    LoadFailure& result = failure ? *failure : reason;
    result = LoadOk;
    text = DocumentText();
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
    bool ok = isEpub(zip) ? loadBook(zip, loaded, text, result) : loadMember(zip, loaded, text, result);
    closeZip(zip);
    if (!ok) return false;
    loaded.fileSize = uint32_t(file.size);
    state = loaded;
    return true;
}
