// The archive paths on the 10 MB book, each beside zlib's own inflate of the same members in the same
// run: a zipped FictionBook (the container, inflate and CRC-32 of its member, then the whole load), and
// the book as an EPUB of one XHTML document per chapter beside the same text as one HTML file.
// scripts/bench prints them as a table of their own.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "import/load_document.h"
#include "import/zip.h"
#include "tests/zip_writer.h"

namespace {

struct ArchiveInputs {
    std::string fb2Zip;                 // the book's FictionBook, zipped alone
    std::string epub;                   // the same text as an EPUB, one document per chapter
    std::string html;                   // that text as one HTML file, UTF-8 like the book
    std::vector<std::string> deflated;  // the EPUB's chapters as the archive holds them
    std::vector<uint32_t> chapterSizes;
    std::string fb2Deflated;
    uint64_t chapterBytes = 0;
};

std::string xhtmlChapter(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html "
           "xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
           "<title>Chapter</title>\n</head>\n<body>\n" +
           body + "</body>\n</html>\n";
}

ArchiveInputs makeArchiveInputs() {
    const BenchInputs& in = benchInputs();
    ArchiveInputs a;
    a.fb2Deflated = rawDeflate(in.fb2, 6);
    ZipRawMember fb2;
    fb2.name = "book.fb2";
    fb2.data = a.fb2Deflated;
    fb2.crc = crcOf(in.fb2);
    fb2.size = uint32_t(in.fb2.size());
    a.fb2Zip = makeRawZip({fb2}).bytes;

    // The HTML text in UTF-8, cut into chapters at its headings.
    std::string html = utf8FromCp1251(in.html);
    a.html = html;
    size_t bodyStart = html.find("<body>\n") + 7, bodyEnd = html.rfind("</body>");
    std::vector<ZipMemberSpec> members = {{"mimetype", "application/epub+zip", false}};
    std::string manifest, spine;
    for (size_t at = bodyStart, n = 0; at < bodyEnd; ++n) {
        size_t next = html.find("<h2>", at + 1);
        if (next == std::string::npos || next > bodyEnd) next = bodyEnd;
        std::string name = "chapter" + std::to_string(n) + ".xhtml";
        std::string chapter = xhtmlChapter(html.substr(at, next - at));
        manifest += "<item id=\"c" + std::to_string(n) + "\" href=\"text/" + name +
                    "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"c" + std::to_string(n) + "\"/>\n";
        a.deflated.push_back(rawDeflate(chapter, 6));
        a.chapterSizes.push_back(uint32_t(chapter.size()));
        a.chapterBytes += chapter.size();
        members.push_back({"OEBPS/text/" + name, chapter});
        at = next;
    }
    members.insert(members.begin() + 1,
                   {"META-INF/container.xml",
                    "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
                    "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"});
    members.insert(members.begin() + 2,
                   {"OEBPS/content.opf", "<?xml version=\"1.0\"?><package><manifest>\n" + manifest +
                                             "</manifest><spine>\n" + spine + "</spine></package>"});
    a.epub = makeZip(members).bytes;
    return a;
}

const ArchiveInputs& archiveInputs() {
    static const ArchiveInputs inputs = makeArchiveInputs();
    return inputs;
}

void setBytes(benchmark::State& state, uint64_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// zlib alone: each deflate stream inflated whole into a block of its known size, then released.
void bareInflate(benchmark::State& state, const std::vector<std::string>* streams,
                 const std::vector<uint32_t>* sizes) {
    uint64_t total = 0;
    for (uint32_t s : *sizes) total += s;
    for (auto _ : state) {
        for (size_t i = 0; i < streams->size(); ++i) {
            auto* out = static_cast<uint8_t*>(std::malloc((*sizes)[i]));
            z_stream z = {};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>((*streams)[i].data()));
            z.avail_in = uInt((*streams)[i].size());
            z.next_out = out;
            z.avail_out = (*sizes)[i];
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
            benchmark::DoNotOptimize(out);
            std::free(out);
        }
    }
    setBytes(state, total);
}

// The zip reader: the end record and the directory, the local header, inflate and the CRC-32.
void readMember(benchmark::State& state, const std::string* archive) {
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(archive->data()), archive->size()};
    DocumentFile file = memoryDocumentFile(memory);
    uint64_t bytes = 0;
    for (auto _ : state) {
        ZipArchive zip;
        openZip(file, zip);
        uint8_t* member = nullptr;
        uint32_t size = 0;
        readZipEntry(zip, 0, kMaxMemberSize, &member, &size);
        benchmark::DoNotOptimize(member);
        bytes = size;
        std::free(member);
        closeZip(zip);
    }
    setBytes(state, bytes);
}

// The whole load as the open command runs it, a fresh state each time; `bytes` is what it is measured by.
void load(benchmark::State& state, const std::string* file, uint64_t bytes) {
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(file->data()), file->size()};
    for (auto _ : state) {
        DocumentState doc;
        DocumentText text;
        if (!loadDocument(memoryDocumentFile(memory), doc, text, nullptr)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(text.text);
        std::free(text.textBlock);
    }
    setBytes(state, bytes);
    state.SetLabel(std::to_string(file->size()) + " bytes in");
}

void registerAll() {
    const BenchInputs& in = benchInputs();
    const ArchiveInputs& a = archiveInputs();
    auto add = [](std::string name, auto&& run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMicrosecond)->UseRealTime();
    };
    static const std::vector<std::string> fb2Stream = {a.fb2Deflated};
    static const std::vector<uint32_t> fb2Size = {uint32_t(in.fb2.size())};
    add("inflate/book.fb2.zip", [](benchmark::State& st) { bareInflate(st, &fb2Stream, &fb2Size); });
    add("readZipEntry/book.fb2.zip", [&a](benchmark::State& st) { readMember(st, &a.fb2Zip); });
    add("loadDocument/book.fb2.zip", [&a, &in](benchmark::State& st) { load(st, &a.fb2Zip, in.fb2.size()); });
    add("inflate/book.epub", [&a](benchmark::State& st) { bareInflate(st, &a.deflated, &a.chapterSizes); });
    add("loadDocument/book.epub", [&a](benchmark::State& st) { load(st, &a.epub, a.chapterBytes); });
    // The same text as one HTML file, measured by the book's bytes, so the two rates compare as times.
    add("loadDocument/book.html", [&a](benchmark::State& st) { load(st, &a.html, a.chapterBytes); });
}

const bool registered = (registerAll(), true);

}  // namespace
