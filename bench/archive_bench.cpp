// The archive paths on the 10 MB book, each beside zlib's own inflate of the same members in the same
// run: a zipped FictionBook (the container, inflate and CRC-32 of its member, then the whole load), and
// the book as an EPUB of one XHTML document per chapter beside the same text as one HTML file.
// scripts/bench prints them as a table of their own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/book_archives.h"
#include "import/containers/spine_reader.h"
#include "import/containers/zip.h"
#include "import/load_document.h"

namespace {

void setBytes(benchmark::State& state, uint64_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// zlib alone: each deflate stream inflated whole into a block of its known size, then released.
void bareInflate(benchmark::State& state, const std::vector<std::string>* streams,
                 const std::vector<uint32_t>* sizes) {
    uint64_t total = 0;
    for (uint32_t s : *sizes) total += s;
    for (auto _ : state) inflateEach(*streams, *sizes);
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
// `helpers`: how many threads inflate a book's documents ahead (kHelpersByProcessors: as the program).
void load(benchmark::State& state, const std::string* file, uint64_t bytes,
          uint32_t helpers = kHelpersByProcessors) {
    setBookHelpers(helpers);
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(file->data()), file->size()};
    for (auto _ : state) {
        DocumentState doc;
        RawText text;
        if (!loadDocument(memoryDocumentFile(memory), doc, text, nullptr)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(text.text);
        std::free(text.textBlock);
    }
    setBookHelpers(kHelpersByProcessors);
    setBytes(state, bytes);
    state.SetLabel(std::to_string(file->size()) + " bytes in");
}

void registerAll() {
    const BookArchives& a = bookArchives();
    auto add = [](std::string name, auto&& run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMicrosecond)->UseRealTime();
    };
    static const std::vector<std::string> fb2Stream = {a.fb2Deflated};
    static const std::vector<uint32_t> fb2Size = {a.fb2Size};
    add("inflate/book.fb2.zip", [](benchmark::State& st) { bareInflate(st, &fb2Stream, &fb2Size); });
    add("readZipEntry/book.fb2.zip", [&a](benchmark::State& st) { readMember(st, &a.fb2Zip); });
    add("loadDocument/book.fb2.zip", [&a](benchmark::State& st) { load(st, &a.fb2Zip, a.fb2Size); });
    add("inflate/book.epub", [&a](benchmark::State& st) { bareInflate(st, &a.deflated, &a.chapterSizes); });
    add("loadDocument/book.epub", [&a](benchmark::State& st) { load(st, &a.epub, a.chapterBytes); });
    // The same with no helper threads: the loading thread inflates every chapter itself.
    add("loadDocumentAlone/book.epub", [&a](benchmark::State& st) { load(st, &a.epub, a.chapterBytes, 0); });
    // The same text as one HTML file, measured by the book's bytes, so the two rates compare as times.
    add("loadDocument/book.html", [&a](benchmark::State& st) { load(st, &a.html, a.chapterBytes); });
}

const bool registered = (registerAll(), true);

}  // namespace
