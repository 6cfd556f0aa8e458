#include "import/containers/office.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "import/containers/epub.h"
#include "import/docx_text.h"
#include "import/office_text.h"
#include "import/xml_scan.h"

namespace {

const char kDocxMain[] = "word/document.xml";
const char kDocxStyles[] = "word/styles.xml";
const char kDocxFootnotes[] = "word/footnotes.xml";
const char kDocxEndnotes[] = "word/endnotes.xml";
const char kOdtContent[] = "content.xml";
const char kOdtManifest[] = "META-INF/manifest.xml";
const char kPackageRelations[] = "_rels/.rels";
const char kFb3Book[] = "/FictionBook3/relationships/Book";
const char kFb3Body[] = "/FictionBook3/relationships/body";
// The largest relations part an FB3 book may have.
constexpr uint32_t kMaxRelationsSize = 1u << 20;

int32_t findMember(const ZipArchive& zip, const char* name) {
    return findZipEntry(zip, name, uint32_t(std::strlen(name)));
}

// One part read whole, released when it goes.
struct Part {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    Part() = default;
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
    ~Part() { std::free(bytes); }
};

// The parts of one document share one budget: together no more than one member may inflate to, each
// checked against what is left before anything of it is read.
struct Budget {
    uint32_t left = kMaxMemberSize;
    ZipStatus read(const ZipArchive& zip, int32_t index, Part& part) {
        if (index < 0) return ZipDamaged;
        ZipStatus status = checkZipEntry(zip, uint32_t(index), left);
        if (status == ZipOk) status = readZipEntry(zip, uint32_t(index), left, &part.bytes, &part.size);
        if (status == ZipOk) left -= part.size;
        return status;
    }
    // A part that may be missing: only its damage counts.
    ZipStatus readOptional(const ZipArchive& zip, int32_t index, Part& part) {
        return index < 0 ? ZipOk : read(zip, index, part);
    }
};

LoadFailure failureOf(ZipStatus status) {
    return status == ZipNoMemory ? LoadNoMemory : status == ZipTooLarge ? LoadTooLarge : LoadBadArchive;
}

bool endsWith(const uint8_t* value, uint32_t length, const char* tail) {
    auto n = uint32_t(std::strlen(tail));
    return length >= n && std::memcmp(value + length - n, tail, n) == 0;
}

// The target of the first relationship of the given type (the end of its URI) in a relations part,
// resolved against the part `source` it belongs to; false when there is none or it names no path.
bool findRelation(const Part& relations, const char* source, const char* typeTail, char* path,
                  uint32_t* pathLength) {
    const uint8_t* at = relations.bytes;
    const uint8_t* end = relations.bytes + relations.size;
    XmlStep step;
    while (nextXmlStep(at, end, step)) {
        const XmlTag& tag = step.tag;
        if (tag.nameLength == 0 || tag.closing || !isXmlName(tag, "Relationship")) continue;
        const uint8_t *type = nullptr, *target = nullptr;
        uint32_t typeLength = 0, targetLength = 0;
        if (!xmlAttribute(tag, "Type", &type, &typeLength) || !endsWith(type, typeLength, typeTail)) continue;
        if (!xmlAttribute(tag, "Target", &target, &targetLength)) return false;
        return resolveHref(source, uint32_t(std::strlen(source)), target, targetLength, path, kMaxArchivePath,
                           pathLength);
    }
    return false;
}

// The relations part of the part at `path`: "_rels/NAME.rels" in the part's folder.
bool relationsOf(const char* path, uint32_t length, char* relations) {
    uint32_t folder = length;
    while (folder && path[folder - 1] != '/') --folder;
    static const char kFolder[] = "_rels/";
    static const char kTail[] = ".rels";
    if (uint64_t(length) + sizeof kFolder + sizeof kTail > kMaxArchivePath) return false;
    std::memcpy(relations, path, folder);
    std::memcpy(relations + folder, kFolder, sizeof kFolder - 1);
    std::memcpy(relations + folder + sizeof kFolder - 1, path + folder, length - folder);
    std::memcpy(relations + length + sizeof kFolder - 1, kTail, sizeof kTail);
    return true;
}

// The body of an FB3 book: the package's relations name its description, and the description's
// relations its body.
ZipStatus findFb3Body(const ZipArchive& zip, Budget& budget, int32_t& body) {
    Part package;
    int32_t index = findMember(zip, kPackageRelations);
    if (index < 0 || checkZipEntry(zip, uint32_t(index), kMaxRelationsSize) != ZipOk) return ZipDamaged;
    ZipStatus status = budget.read(zip, index, package);
    if (status != ZipOk) return status;
    char description[kMaxArchivePath], relations[kMaxArchivePath], bodyPath[kMaxArchivePath];
    uint32_t length = 0;
    if (!findRelation(package, "", kFb3Book, description, &length)) return ZipDamaged;
    if (!relationsOf(description, length, relations)) return ZipDamaged;
    Part descriptionRelations;
    index = findMember(zip, relations);
    if (index < 0 || checkZipEntry(zip, uint32_t(index), kMaxRelationsSize) != ZipOk) return ZipDamaged;
    status = budget.read(zip, index, descriptionRelations);
    if (status != ZipOk) return status;
    if (!findRelation(descriptionRelations, description, kFb3Body, bodyPath, &length)) return ZipDamaged;
    body = findZipEntry(zip, bodyPath, length);
    return body < 0 ? ZipDamaged : ZipOk;
}

bool isFb3(const ZipArchive& zip) {
    int32_t index = findMember(zip, kPackageRelations);
    if (index < 0 || checkZipEntry(zip, uint32_t(index), kMaxRelationsSize) != ZipOk) return false;
    Part relations;
    if (readZipEntry(zip, uint32_t(index), kMaxRelationsSize, &relations.bytes, &relations.size) != ZipOk)
        return false;
    char path[kMaxArchivePath];
    uint32_t length = 0;
    return findRelation(relations, "", kFb3Book, path, &length);
}

// Whether a DOCX's document part is converted while a helper thread inflates it.
std::atomic<bool> gradualReading{true};

// A document part declaring more than this many times its compressed bytes is read before it is
// converted, as any part is: its block is reserved whole at the declared size only when the data can
// plausibly give that much.
constexpr uint64_t kGradualRatio = 16;
constexpr uint64_t kGradualExtra = 64u << 10;

// The document part inflated on a helper thread into a block that never moves, while the loading
// thread converts every whole tag that has come. The helper touches only the reader and the archive's
// file (which the loading thread leaves alone meanwhile); the two share the fields below the lock.
struct GradualPart {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    const ZipArchive* zip = nullptr;
    uint32_t index = 0;
    uint32_t limit = 0;
    ZipReader reader;
    const uint8_t* block = nullptr;  // guarded by lock from here on
    uint32_t written = 0;
    bool done = false;
    ZipStatus status = ZipOk;
    uint32_t size = 0;
};

void noteProgress(void* context, const uint8_t* block, uint32_t written) {
    auto& g = *static_cast<GradualPart*>(context);
    pthread_mutex_lock(&g.lock);
    g.block = block;
    g.written = written;
    pthread_cond_broadcast(&g.changed);
    pthread_mutex_unlock(&g.lock);
}

void* inflateGradually(void* context) {
    auto& g = *static_cast<GradualPart*>(context);
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ZipStatus status = readZipMember(*g.zip, g.index, g.limit, g.reader, &bytes, &size);
    pthread_mutex_lock(&g.lock);
    g.status = status;
    g.size = size;
    g.done = true;
    pthread_cond_broadcast(&g.changed);
    pthread_mutex_unlock(&g.lock);
    return nullptr;
}

// The converter's source: waits for more than `have` bytes, or for the end.
uint32_t moreOfPart(void* context, uint32_t have, bool* final) {
    auto& g = *static_cast<GradualPart*>(context);
    pthread_mutex_lock(&g.lock);
    while (!g.done && g.written <= have) pthread_cond_wait(&g.changed, &g.lock);
    *final = g.done;
    uint32_t n = !g.done ? g.written : g.status == ZipOk ? g.size : have;
    pthread_mutex_unlock(&g.lock);
    return n;
}

// The DOCX's document part read and converted at once; false (and `converted` unset) when it could
// not be started, so that the caller reads the part first, as any other.
bool convertWhileInflating(const ZipArchive& zip, int32_t index, Budget& budget, const DocxStyles& styles,
                           const DocxNotes& notes, ParagraphWriter& w, ZipStatus& status) {
    if (index < 0 || !gradualReading.load()) return false;
    const ZipEntry& e = zip.entries[index];
    if (checkZipEntry(zip, uint32_t(index), budget.left) != ZipOk ||
        e.size > uint64_t(e.compressedSize) * kGradualRatio + kGradualExtra)
        return false;
    GradualPart g;
    if (pthread_mutex_init(&g.lock, nullptr) != 0) return false;
    if (pthread_cond_init(&g.changed, nullptr) != 0) {
        pthread_mutex_destroy(&g.lock);
        return false;
    }
    g.zip = &zip;
    g.index = uint32_t(index);
    g.limit = budget.left;
    g.reader.wholeBlock = true;
    g.reader.progress = noteProgress;
    g.reader.progressContext = &g;
    pthread_t helper;
    bool started = pthread_create(&helper, nullptr, inflateGradually, &g) == 0;
    if (started) {
        pthread_mutex_lock(&g.lock);
        while (!g.done && !g.block) pthread_cond_wait(&g.changed, &g.lock);
        const uint8_t* block = g.block;
        uint32_t written = g.written;
        pthread_mutex_unlock(&g.lock);
        XmlSource source = {moreOfPart, &g};
        if (block) convertDocxGradually(block, written, source, styles, notes, w);
        pthread_join(helper, nullptr);
        status = g.status;
        if (status == ZipOk) budget.left -= g.size;
    }
    releaseZipReader(g.reader);
    pthread_cond_destroy(&g.changed);
    pthread_mutex_destroy(&g.lock);
    return started;
}

// The text of one line, as an empty document gives.
bool emptyLine(OutputBlock& out) {
    out.length = 0;
    return putSmall(out, kCrLf, sizeof kCrLf);
}

// The text made: the state and the text set, or on failure nothing kept.
bool finish(bool ok, uint8_t format, OutputBlock& out, HeadingList& found, DocumentState& state,
            RawText& text, LoadFailure& failure, HeadingList* headings) {
    if (ok && out.length == 0) ok = emptyLine(out);
    if (!ok) {
        std::free(out.data);
        releaseHeadings(found);
        failure = LoadNoMemory;
        return false;
    }
    state.documentFormat = format;
    if (!(state.encodingChosen && state.documentEncoding != EncodingNone)) state.documentEncoding = UTF8;
    state.encodingChosen = false;
    text.text = out.data;
    text.textLength = out.length;
    text.textBlock = out.data;
    if (headings) {
        releaseHeadings(*headings);
        *headings = found;
    }
    return true;
}

// A DOCX by its reader: the document part converted while it is inflated when it can be, else read
// whole first; its styles and notes are read already.
bool loadDocx(const ZipArchive& zip, int32_t mainIndex, Budget& budget, const Part& styles,
              const Part& footnotes, const Part& endnotes, DocumentState& state, RawText& text,
              LoadFailure& failure, HeadingList* headings) {
    DocxStyles known;
    if (styles.bytes && !readDocxStyles(styles.bytes, styles.size, known)) {
        releaseDocxStyles(known);
        failure = LoadNoMemory;
        return false;
    }
    DocxNotes notes = {footnotes.bytes, footnotes.size, endnotes.bytes, endnotes.size};
    HeadingList found;
    OutputBlock out;
    ZipStatus status = ZipOk;
    bool ok = false;
    if (mainIndex >= 0 && openOutput(out, zip.entries[mainIndex].size / 4 + kBlockReserve)) {
        ParagraphWriter w;
        w.out = &out;
        w.headings = headings ? &found : nullptr;
        if (convertWhileInflating(zip, mainIndex, budget, known, notes, w, status)) {
            ok = status == ZipOk && !out.failed;
        } else {
            Part main;
            status = budget.read(zip, mainIndex, main);
            ok = status == ZipOk && convertDocx(main.bytes, main.size, known, notes, w);
        }
    } else {
        status = mainIndex < 0 ? ZipDamaged : ZipOk;
    }
    releaseDocxStyles(known);
    if (status != ZipOk) {
        std::free(out.data);
        releaseHeadings(found);
        failure = failureOf(status);
        return false;
    }
    return finish(ok, DOCX, out, found, state, text, failure, headings);
}

bool isOfficeFormat(uint8_t format) { return format == DOCX || format == ODT || format == FB3; }

}  // namespace

OfficeKind officeKindOf(const ZipArchive& zip) {
    if (findMember(zip, kDocxMain) >= 0) return OfficeDocx;
    if (findMember(zip, kOdtContent) >= 0 && findMember(zip, kOdtManifest) >= 0) return OfficeOdt;
    return isFb3(zip) ? OfficeFb3 : NotOffice;
}

void setGradualReading(bool on) { gradualReading.store(on); }

uint8_t officeFormat(OfficeKind kind) { return kind == OfficeDocx ? DOCX : kind == OfficeOdt ? ODT : FB3; }

bool loadOffice(const ZipArchive& zip, OfficeKind kind, DocumentState& state, RawText& text,
                LoadFailure& failure, HeadingList* headings) {
    Budget budget;
    Part main, styles, footnotes, endnotes;
    int32_t mainIndex = -1;
    ZipStatus status = ZipOk;
    if (kind == OfficeDocx) {
        mainIndex = findMember(zip, kDocxMain);
    } else if (kind == OfficeOdt) {
        mainIndex = findMember(zip, kOdtContent);
    } else {
        status = findFb3Body(zip, budget, mainIndex);
    }
    bool reader = !state.formatFixed || isOfficeFormat(state.documentFormat);
    if (status == ZipOk && reader && kind == OfficeDocx) {
        status = budget.readOptional(zip, findMember(zip, kDocxStyles), styles);
        if (status == ZipOk) status = budget.readOptional(zip, findMember(zip, kDocxFootnotes), footnotes);
        if (status == ZipOk) status = budget.readOptional(zip, findMember(zip, kDocxEndnotes), endnotes);
        if (status == ZipOk)
            return loadDocx(zip, mainIndex, budget, styles, footnotes, endnotes, state, text, failure,
                            headings);
    }
    if (status == ZipOk) status = budget.read(zip, mainIndex, main);
    if (status != ZipOk) {
        failure = failureOf(status);
        return false;
    }
    if (!reader) {
        // Another format chosen: the main part is the file of that format.
        MemoryDocument memory = {main.bytes, main.size};
        return loadOneDocument(memoryDocumentFile(memory), state, text, &failure);
    }
    OutputBlock out;
    HeadingList found;
    bool ok = openOutput(out, main.size / 4 + kBlockReserve) &&
              convertOfficeXml(officeFormat(kind), main.bytes, main.size, out, headings ? &found : nullptr);
    return finish(ok, officeFormat(kind), out, found, state, text, failure, headings);
}
