// What gathering the contents adds to a load: each corpus book, and the 10 MB book as a zipped
// FictionBook, an EPUB and one HTML file, loaded as the open command loads it, without contents and
// with them, one beside the other.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/book_archives.h"
#include "import/contents.h"
#include "import/load_document.h"

namespace {

// A file that cannot be opened gives an empty string and no message; its benchmark is registered
// all the same.
std::string readCorpusFile(const char* path) {
    std::string bytes;
    FILE* f = std::fopen((std::string(TEVRANO_CORPUS_DIR) + "/" + path).c_str(), "rb");
    if (!f) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

void loadBook(benchmark::State& state, const std::string* file, bool gather) {
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(file->data()), file->size()};
    // One Contents serves the whole run, so the label counts the entries after the last load; it
    // is released only once the label is made.
    Contents contents;
    for (auto _ : state) {
        DocumentState doc;
        if (gather) doc.contents = &contents;
        RawText text;
        if (!loadDocument(memoryDocumentFile(memory), doc, text, nullptr)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(text.text);
        std::free(text.textBlock);
    }
    state.SetLabel(std::to_string(contents.count) + " entries");
    releaseContents(contents);
    // The rate is by the file's own size, compressed for the archives, so it compares the two runs
    // of one book and not one format with another.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file->size()));
}

void registerAll() {
    // Static because the benchmarks run after this function has returned and their lambdas refer
    // to the elements. The list is complete before the first is registered: a later emplace_back
    // could move the elements and leave those references dangling.
    static std::vector<std::pair<std::string, std::string>> books;
    for (const char* path : {"fb2/fbsample.fb2", "fb2/pandoc_debian-faq-ru.fb2", "epub/moby-dick.epub",
                             "epub/childrens-literature.epub", "epub/wasteland.epub",
                             "epub/ru-debian-faq.pandoc.epub", "html/maint-guide-ru_first.ru.html",
                             "txt/vimtutor.ru.utf-8.txt", "rtf/lo_debian-faq-ru_basic-defs.rtf"})
        books.emplace_back(path, readCorpusFile(path));
    const BookArchives& a = bookArchives();
    books.emplace_back("book.fb2.zip", a.fb2Zip);
    books.emplace_back("book.epub", a.epub);
    books.emplace_back("book.html", a.html);
    for (const auto& book : books)
        for (bool gather : {false, true})
            benchmark::RegisterBenchmark(
                ((gather ? "loadWithContents/" : "loadAlone/") + book.first).c_str(),
                [&book, gather](benchmark::State& st) { loadBook(st, &book.second, gather); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
}

// Registers while the statics are set up, and so makes the 10 MB archives even when only other
// benchmarks are chosen.
const bool registered = (registerAll(), true);

}  // namespace
