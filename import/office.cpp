/*
 * Tells from a ZIP archive's members whether it is a DOCX, ODT or FB3 document and turns its main
 * part into document text. officeKindOf settles the kind, which loadOffice then needs to pick the
 * main part. The parts loadOffice reads draw on one Budget and are freed by their Part. The main
 * part then either goes to loadOneDocument, when a format outside these three is fixed, or is
 * converted into an OutputBlock. On that second path the document state and the caller's headings
 * change only once the conversion has succeeded.
 */
#include "import/office.h"

#include <cstdlib>
#include <cstring>

#include "import/epub.h"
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
    // Stays null for an optional part the archive lacks; convertDocxParts takes null styles as
    // none.
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    Part() = default;
    // A copy would free the same bytes a second time.
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
    ~Part() { std::free(bytes); }
};

// The parts of one document share one budget: together no more than one member may inflate to, each
// checked against what is left before anything of it is read.
struct Budget {
    uint32_t left = kMaxMemberSize;
    ZipStatus read(const ZipArchive& zip, int32_t index, Part& part) {
        // A missing required part counts as damage, so callers can pass a failed look-up straight
        // in.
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

// Whatever is neither lack of memory nor excess size is reported as a bad archive, a missing main
// part included.
LoadFailure failureOf(ZipStatus status) {
    return status == ZipNoMemory ? LoadNoMemory : status == ZipTooLarge ? LoadTooLarge : LoadBadArchive;
}

bool endsWith(const uint8_t* value, uint32_t length, const char* tail) {
    auto n = uint32_t(std::strlen(tail));
    // The length test comes first, since a value shorter than the tail would put the comparison
    // before its start.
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
        // A relationship of another type is passed over, but a matching one without a Target ends
        // the search. The tails begin with "/", so they match whole path segments.
        if (!xmlAttribute(tag, "Type", &type, &typeLength) || !endsWith(type, typeLength, typeTail)) continue;
        if (!xmlAttribute(tag, "Target", &target, &targetLength)) return false;
        // The source is measured with strlen and so must be zero-terminated; "" stands for the
        // package itself.
        return resolveHref(source, uint32_t(std::strlen(source)), target, targetLength, path, kMaxArchivePath,
                           pathLength);
    }
    return false;
}

// The relations part of the part at `path`: "_rels/NAME.rels" in the part's folder.
bool relationsOf(const char* path, uint32_t length, char* relations) {
    // Becomes the length of the folder with its slash, or 0 for a name at the root.
    // "fb3/description.xml" has length 19 and folder 4, and gives
    // "fb3/_rels/description.xml.rels".
    uint32_t folder = length;
    while (folder && path[folder - 1] != '/') --folder;
    static const char kFolder[] = "_rels/";
    static const char kTail[] = ".rels";
    // Both sizes include a terminator, so the sum is one byte more than is written: 19 + 7 + 6 =
    // 32 for a result of 31 bytes. The 64-bit sum cannot wrap.
    if (uint64_t(length) + sizeof kFolder + sizeof kTail > kMaxArchivePath) return false;
    std::memcpy(relations, path, folder);
    std::memcpy(relations + folder, kFolder, sizeof kFolder - 1);
    std::memcpy(relations + folder + sizeof kFolder - 1, path + folder, length - folder);
    // Copies the terminator too, which findMember needs to measure the name.
    std::memcpy(relations + length + sizeof kFolder - 1, kTail, sizeof kTail);
    return true;
}

// The body of an FB3 book: the package's relations name its description, and the description's
// relations its body.
ZipStatus findFb3Body(const ZipArchive& zip, Budget& budget, int32_t& body) {
    Part package;
    int32_t index = findMember(zip, kPackageRelations);
    // The tighter limit of 1 MiB is tested before the budget is touched; a larger relations part
    // counts as damage, not as too large.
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
    // The description is now the source, so a relative body path is resolved from its folder;
    // length is reused for the body's path.
    if (!findRelation(descriptionRelations, description, kFb3Body, bodyPath, &length)) return ZipDamaged;
    body = findZipEntry(zip, bodyPath, length);
    return body < 0 ? ZipDamaged : ZipOk;
}

// Reads the relations outside any Budget, and findFb3Body reads them again. A failed read, even
// for lack of memory, means "not FB3". The body itself is not looked for here, so its absence
// shows up in loadOffice.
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

bool convertDocxParts(const uint8_t* main, uint32_t length, const Part& styles, const Part& footnotes,
                      const Part& endnotes, OutputBlock& out, HeadingList* headings) {
    DocxStyles known;
    if (styles.bytes && !readDocxStyles(styles.bytes, styles.size, known)) {
        releaseDocxStyles(known);
        return false;
    }
    // The notes point into the caller's parts, which must therefore outlive the conversion.
    DocxNotes notes = {footnotes.bytes, footnotes.size, endnotes.bytes, endnotes.size};
    ParagraphWriter w;
    w.out = &out;
    w.headings = headings;
    bool ok = convertDocx(main, length, known, notes, w);
    releaseDocxStyles(known);
    return ok;
}

// The text of one line, as an empty document gives.
bool emptyLine(OutputBlock& out) {
    out.length = 0;
    return putSmall(out, kCrLf, sizeof kCrLf);
}

bool isOfficeFormat(uint8_t format) { return format == DOCX || format == ODT || format == FB3; }

}  // namespace

// The two look-ups by name come first, as the FB3 test has to inflate and scan a part. A
// content.xml counts as ODT only together with the manifest.
OfficeKind officeKindOf(const ZipArchive& zip) {
    if (findMember(zip, kDocxMain) >= 0) return OfficeDocx;
    if (findMember(zip, kOdtContent) >= 0 && findMember(zip, kOdtManifest) >= 0) return OfficeOdt;
    return isFb3(zip) ? OfficeFb3 : NotOffice;
}

// Any kind but the first two gives FB3, so NotOffice must be ruled out before the call.
uint8_t officeFormat(OfficeKind kind) { return kind == OfficeDocx ? DOCX : kind == OfficeOdt ? ODT : FB3; }

bool loadOffice(const ZipArchive& zip, OfficeKind kind, DocumentState& state, DocumentText& text,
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
        // The two relations parts are charged to the same budget, leaving less for the body.
        status = findFb3Body(zip, budget, mainIndex);
    }
    if (status == ZipOk) status = budget.read(zip, mainIndex, main);
    // A fixed format still uses the office reader if it is any of the three: a DOCX archive opened
    // as ODT is read as DOCX.
    bool reader = !state.formatFixed || isOfficeFormat(state.documentFormat);
    if (status == ZipOk && reader && kind == OfficeDocx) {
        status = budget.readOptional(zip, findMember(zip, kDocxStyles), styles);
        if (status == ZipOk) status = budget.readOptional(zip, findMember(zip, kDocxFootnotes), footnotes);
        if (status == ZipOk) status = budget.readOptional(zip, findMember(zip, kDocxEndnotes), endnotes);
    }
    if (status != ZipOk) {
        failure = failureOf(status);
        return false;
    }
    if (!reader) {
        // Another format chosen: the main part is the file of that format.
        MemoryDocument memory = {main.bytes, main.size};
        // The memory document borrows main's bytes, which are freed on return. The caller's
        // headings are left as they were.
        return loadOneDocument(memoryDocumentFile(memory), state, text, &failure);
    }
    uint8_t format = officeFormat(kind);
    OutputBlock out;
    // The opening size is a quarter of the XML plus the reserve: 400,000 bytes of XML ask for
    // 100,000 and the reserve.
    bool ok = openOutput(out, main.size / 4 + kBlockReserve);
    HeadingList found;
    HeadingList* list = headings ? &found : nullptr;
    if (ok && kind == OfficeDocx) {
        ok = convertDocxParts(main.bytes, main.size, styles, footnotes, endnotes, out, list);
    } else if (ok) {
        ok = convertOfficeXml(format, main.bytes, main.size, out, list);
    }
    if (ok && out.length == 0) ok = emptyLine(out);
    if (!ok) {
        std::free(out.data);
        releaseHeadings(found);
        // The parts have been read by now, so a failure from here on is reported as lack of
        // memory.
        failure = LoadNoMemory;
        return false;
    }
    state.documentFormat = format;
    // The encoding stays as it was only if it was chosen and is not EncodingNone. The flag is then
    // cleared, so a choice serves one load.
    if (!(state.encodingChosen && state.documentEncoding != EncodingNone)) state.documentEncoding = UTF8;
    state.encodingChosen = false;
    text.text = out.data;
    text.textLength = out.length;
    // The buffer now belongs to the document text, so out.data is not freed on this path.
    text.textBlock = out.data;
    if (headings) {
        // The old list goes first; found's contents then pass to the caller and must not be
        // released here.
        releaseHeadings(*headings);
        *headings = found;
    }
    return true;
}
