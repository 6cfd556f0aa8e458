// The open benchmark, in two ways, each over the same documents: a 7 MB RTF document made of the
// corpus's Russian RTF documents, the 10 MB book of the archive benchmarks as an EPUB, as the same text
// in one HTML file, as a zipped FictionBook and as a DOCX, and an empty file; each opened five times, the
// documents by turns, and reported as medians, each beside the empty file's.
// - The program's start: tevrano.exe itself under Wine (or Windows), started with the document on its
//   command line as a user starts it, timed from the process's creation until its window shows the
//   document's name in the title and answers a message (the load and the layout are behind it).
// - The open command: the program's main window in this process, the document dropped on its view,
//   timed from the drop until the view's first paint after the open ends: the open command itself
//   (the outgoing document's record, the file read and loaded, the display text, the layout, the
//   title and the incoming record), then that paint.
// - The handover: the same window as the running program, and tevrano.exe started with the document
//   (its one-instance switch on), timed from the second start's creation until the window's first
//   paint of the document it handed over; by turns with the drops, in the same sitting.
//
// Beside them, two cases that once held the open for many seconds: a small book whose spine names its
// one document hundreds of thousands of times through a long href (the load alone, refused or
// opened), and a text of 100 MB of bare LF against its CR LF twin, opened in the window, with the
// process's private bytes after each.
//
// open_bench            the runs, the results
// open_bench --spine    the spine rows alone
// open_bench --handover the drops and the handovers alone
// open_bench --smoke    one open of each document made of a 200 KB text (the test suite's, so that the
//                       benchmark cannot rot); it fails when a document did not show, never on a time
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/open_document_win.h"
#include "app/single_instance_win.h"
#include "base/app_state_win.h"
#include "bench/bench_inputs.h"
#include "bench/book_archives.h"
#include "import/containers/spine_reader.h"
#include "import/display_text.h"
#include "import/load_document.h"
#include "import/open_win.h"
#include "support_win.h"

namespace {

constexpr size_t kRtfBytes = 7u << 20, kSmokeRtfBytes = 200u << 10;
constexpr size_t kLineEnds = 100u << 20, kSmokeLineEnds = 2u << 20;
constexpr int kRuns = 5;
constexpr DWORD kShowTimeoutMs = 60000;

struct Document {
    explicit Document(const char* file) : name(file) {}
    const char* name;
    std::vector<double> started, opened, command, paint, handedOver, handOverArrived,
        handOverWaited;  // milliseconds, one per run
};

LARGE_INTEGER frequency;

double now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string titleOf(const char* name) { return std::string("Tevrano - ") + name; }

// Milliseconds from the start of tevrano.exe with `name` until its window shows it; -1 when it
// never did.
double startOnce(const TempFolder& folder, const char* name) {
    double start = now();
    Program program;
    if (!program.start(folder.path, "\"" + folder.file(name) + "\"")) return -1;
    HWND window = program.findMainWindow(kShowTimeoutMs);
    bool ok = false;
    if (window) {
        DWORD begin = GetTickCount();
        while (!(ok = windowText(window) == titleOf(name)) && GetTickCount() - begin < kShowTimeoutMs)
            Sleep(1);
        ok = ok && answers(window);
    }
    double shown = now();
    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
    if (program.wait(20000) != 0) ok = false;
    return ok ? shown - start : -1;
}

// The load alone, as the open command runs it on the file's bytes in memory: milliseconds, the median of
// kRuns.
double loadMs(const std::string& file) {
    std::vector<double> times;
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
    for (int i = 0; i < kRuns; ++i) {
        DocumentState state;
        RawText text;
        double start = now();
        bool loaded = loadDocument(memoryDocumentFile(memory), state, text, nullptr);
        times.push_back(now() - start);
        free(text.textBlock);
        if (!loaded) return -1;
    }
    return median(times);
}

// The load alone whatever it ends in: milliseconds, the median of kRuns, and whether it loaded.
double answerMs(const std::string& file, bool& loaded) {
    std::vector<double> times;
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
    for (int i = 0; i < kRuns; ++i) {
        DocumentState state;
        RawText text;
        double start = now();
        loaded = loadDocument(memoryDocumentFile(memory), state, text, nullptr);
        times.push_back(now() - start);
        free(text.textBlock);
    }
    return median(times);
}

// The process's private bytes (the commit charge under Wine, which leaves PrivateUsage at 0).
double privateMegabytes() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PPROCESS_MEMORY_COUNTERS>(&counters),
                              sizeof counters))
        return 0;
    return double(counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage) / 1e6;
}

// The load from the file on disk (in the system's cache after the first run), read through the handle as
// the open command reads it: milliseconds, the median of kRuns.
double fileLoadMs(const std::string& path) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return -1;
        DocumentState state;
        RawText text;
        double start = now();
        bool loaded = loadDocument(handleDocumentFile(&handle), state, text, nullptr);
        times.push_back(now() - start);
        CloseHandle(handle);
        free(text.textBlock);
        if (!loaded) return -1;
    }
    return median(times);
}

// The display conversion alone, as the open command makes the text on screen of what the load gave:
// milliseconds, the median of kRuns (each after a load of its own, not timed); `units` receives the
// text's length in units.
double displayMs(const std::string& file, uint32_t& units) {
    std::vector<double> times;
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
    for (int i = 0; i < kRuns; ++i) {
        DocumentState state;
        RawText text;
        if (!loadDocument(memoryDocumentFile(memory), state, text, nullptr)) return -1;
        DocumentText shown;
        double start = now();
        bool made = makeDisplayText(text, state.documentEncoding, state.documentFormat, shown);
        times.push_back(now() - start);
        units = shown.textLength;
        free(shown.textBlock);
        if (!made) return -1;
    }
    return median(times);
}

// zlib alone: each of the EPUB's chapters inflated whole into a block of its known size, then released.
double bareInflateMs(const BookArchives& book) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        double start = now();
        inflateEach(book.deflated, book.chapterSizes);
        times.push_back(now() - start);
    }
    return median(times);
}

// The in-process open: the main window's and the view's procedures wrapped to time the open command and
// the paints after it.
WNDPROC mainProc = nullptr, viewProc = nullptr;
double commandStart = 0, commandEnd = 0, paintStart = 0, paintEnd = 0, copyDataAt = 0;

LRESULT CALLBACK timedMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA && copyDataAt == 0) copyDataAt = now();
    // A drop posts the main window its open request; the open command runs inside that message.
    if (message != kOpenDroppedMessage) return CallWindowProcA(mainProc, window, message, wParam, lParam);
    commandStart = now();
    LRESULT result = CallWindowProcA(mainProc, window, message, wParam, lParam);
    commandEnd = now();
    return result;
}

LRESULT CALLBACK timedViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT || commandEnd == 0 || paintEnd != 0)
        return CallWindowProcA(viewProc, window, message, wParam, lParam);
    double start = now();
    LRESULT result = CallWindowProcA(viewProc, window, message, wParam, lParam);
    GdiFlush();
    paintStart = start;
    paintEnd = now();
    return result;
}

// Drops the document on the view and dispatches until the first paint after the open command; false
// when it never came or the title does not name the document.
bool openOnce(const TempFolder& folder, Document& doc) {
    commandStart = commandEnd = paintStart = paintEnd = 0;
    double start = now();
    SendMessageA(appState.viewWindow, WM_DROPFILES, WPARAM(dropBlock({folder.file(doc.name)})), 0);
    MSG msg;
    while (paintEnd == 0 && now() - start < kShowTimeoutMs) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(0);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (paintEnd == 0 || windowText(appState.mainWindow) != titleOf(doc.name)) return false;
    doc.opened.push_back(paintEnd - start);
    doc.command.push_back(commandEnd - commandStart);
    doc.paint.push_back(paintEnd - paintStart);
    return true;
}

// A text of nothing but line ends, `lines` of them: bare LF, or its CR LF twin. Every line end is an
// empty paragraph, so the text and the line table grow to hold two bytes and one entry per line.
std::string lineEnds(size_t lines, bool lf) {
    std::string text;
    text.reserve(lf ? lines : 2 * lines);
    for (size_t i = 0; i < lines; ++i) text += lf ? "\n" : "\r\n";
    return text;
}

// Starts the copy of the program in `second` with the document and dispatches this window's messages
// until the first paint after the open of the document it handed over; false when none came, the title
// does not name the document or the second start did not end with exit code 0.
bool handOverOnce(const TempFolder& folder, const TempFolder& second, Document& doc) {
    commandStart = commandEnd = paintStart = paintEnd = copyDataAt = 0;
    std::string line = "\"" + second.file("tevrano.exe") + "\" \"" + folder.file(doc.name) + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    Program program;
    double start = now();
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, second.path.c_str(), &startup,
                        &program.info))
        return false;
    MSG msg;
    while (paintEnd == 0 && now() - start < kShowTimeoutMs) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(0);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    double end = paintEnd;
    pumpUntil([&] { return program.wait(0) != STILL_ACTIVE; }, 10000);
    if (end == 0 || windowText(appState.mainWindow) != titleOf(doc.name) || program.wait(0) != 0)
        return false;
    doc.handedOver.push_back(end - start);
    doc.handOverArrived.push_back(copyDataAt - start);
    doc.handOverWaited.push_back(commandStart - copyDataAt);
    return true;
}

// The handover's figure against the drop's, for every document.
void printHandOverRatio(std::vector<Document>& docs) {
    std::printf("  handover / drop:");
    for (Document& d : docs) std::printf("  %s %.2f", d.name, median(d.handedOver) / median(d.opened));
    std::printf("\n");
}

void writeDocuments(const TempFolder& folder, bool smoke) {
    const BookArchives& book = bookArchives();
    size_t lines = smoke ? kSmokeLineEnds : kLineEnds;
    writeFile(folder.file("large.crlf.txt"), lineEnds(lines, false));
    writeFile(folder.file("large.lf.txt"), lineEnds(lines, true));
    writeFile(folder.file("empty.txt"), "");
    std::string rtf = benchRtf(smoke ? kSmokeRtfBytes : kRtfBytes);
    writeFile(folder.file("book.rtf"), rtf);
    writeFile(folder.file("book.html"), book.html);
    writeFile(folder.file("book.epub"), book.epub);
    writeFile(folder.file("book.fb2.zip"), book.fb2Zip);
    writeFile(folder.file("book.docx"), book.docx);
    std::printf("documents: RTF %.1f MB; the book as EPUB %.1f MB (%u chapters, %.1f MB of XHTML), as one "
                "HTML file %.1f MB, as a zipped FictionBook %.1f MB (%.1f MB), as a DOCX %.1f MB (%.1f MB of "
                "WordprocessingML)\n",
                double(rtf.size()) / 1e6, double(book.epub.size()) / 1e6, unsigned(book.deflated.size()),
                double(book.chapterBytes) / 1e6, double(book.html.size()) / 1e6,
                double(book.fb2Zip.size()) / 1e6, double(book.fb2Size) / 1e6, double(book.docx.size()) / 1e6,
                double(book.docxDocumentBytes) / 1e6);
}

// One figure of every document: its median, and beside the empty file's its difference.
void printRow(const char* what, std::vector<Document>& docs, std::vector<double> Document::*figure) {
    double empty = median(docs[0].*figure);
    std::printf("%-22s", what);
    for (Document& d : docs) {
        double m = median(d.*figure);
        if (&d == &docs[0])
            std::printf("  %s %.0f", d.name, m);
        else
            std::printf("  %s %.0f (%+.0f)", d.name, m, m - empty);
    }
    std::printf(" ms\n");
}

// A book's figure (the EPUB's, the DOCX's) against the one HTML file's, whole and above the empty
// file's.
void printRatio(const char* what, std::vector<Document>& docs, std::vector<double> Document::*figure,
                const char* name = "book.epub", const char* label = "EPUB") {
    double empty = median(docs[0].*figure), book = 0, html = 0;
    for (Document& d : docs) {
        if (strcmp(d.name, name) == 0) book = median(d.*figure);
        if (strcmp(d.name, "book.html") == 0) html = median(d.*figure);
    }
    std::printf("  %s / HTML, %s: %.2f whole, %.2f above the empty file\n", label, what,
                html > 0 ? book / html : 0.0, html - empty > 0 ? (book - empty) / (html - empty) : 0.0);
}

// The books whose spine names one document many times, with the helpers and without.
void printSpineRows(bool smoke) {
    for (uint32_t refs : {kLongSpineRefs, kRefusedSpineRefs}) {
        uint32_t named = smoke ? refs / 10 : refs;
        std::string many = manyItemrefsBook(named);
        bool loaded = false;
        double ms = answerMs(many, loaded);
        setBookHelpers(0);
        double alone = answerMs(many, loaded);
        setBookHelpers(kHelpersByProcessors);
        std::printf("a book of %.0f KB whose spine names one document %u times through a long href: %s in "
                    "%.0f ms, %.0f ms without helper threads (the load alone, medians of %d)\n",
                    double(many.size()) / 1e3, unsigned(named), loaded ? "opened" : "refused", ms, alone,
                    kRuns);
    }
}

// The loads alone, in memory and from the files; false when a book did not load.
bool printLoadRows(const TempFolder& folder) {
    const BookArchives& book = bookArchives();
    double epubLoad = loadMs(book.epub), htmlLoad = loadMs(book.html), inflateOnly = bareInflateMs(book);
    // The same load with the book's documents read one by one on the loading thread, no helper threads.
    setBookHelpers(0);
    double epubAlone = loadMs(book.epub);
    setBookHelpers(kHelpersByProcessors);
    double epubFile = fileLoadMs(folder.file("book.epub")), htmlFile = fileLoadMs(folder.file("book.html"));
    double docxLoad = loadMs(book.docx), docxFile = fileLoadMs(folder.file("book.docx"));
    std::vector<double> docxInflates;
    for (int i = 0; i < kRuns; ++i) {
        double start = now();
        inflateEach({book.docxDeflated}, {uint32_t(book.docxDocumentBytes)});
        docxInflates.push_back(now() - start);
    }
    double docxInflate = median(docxInflates);
    if (epubLoad < 0 || htmlLoad < 0 || epubFile < 0 || htmlFile < 0 || epubAlone < 0 || docxLoad < 0 ||
        docxFile < 0) {
        std::printf("open benchmark: a book did not load\n");
        return false;
    }
    std::printf(
        "the load alone (loadDocument on the bytes in memory), medians of %d: book.epub %.0f ms, "
        "book.html %.0f ms, EPUB / HTML %.2f; zlib's bare inflate of the EPUB's chapters %.0f ms, the "
        "EPUB's load / inflate %.2f, inflate / the HTML load %.2f; the EPUB without helper threads "
        "%.0f ms (%.2f times the HTML load, %u processors)\n",
        kRuns, epubLoad, htmlLoad, epubLoad / htmlLoad, inflateOnly, epubLoad / inflateOnly,
        inflateOnly / htmlLoad, epubAlone, epubAlone / htmlLoad, std::thread::hardware_concurrency());
    std::printf(
        "the load from the file, medians of %d: book.epub %.0f ms, book.html %.0f ms, EPUB / HTML %.2f\n",
        kRuns, epubFile, htmlFile, epubFile / htmlFile);
    std::printf("the DOCX's load, medians of %d: in memory %.0f ms (%.2f times the HTML's), from the file "
                "%.0f ms (%.2f times the HTML's); zlib's bare inflate of its document part %.0f ms\n",
                kRuns, docxLoad, docxLoad / htmlLoad, docxFile, docxFile / htmlFile, docxInflate);
    return true;
}

// The program's start with each document, by turns; false when one did not show.
bool printStartRows(const TempFolder& folder, std::vector<Document>& docs, int runs) {
    for (int i = 0; i < runs; ++i)
        for (Document& d : docs) {
            double t = startOnce(folder, d.name);
            if (t < 0) {
                std::printf("open benchmark: %s did not show\n", d.name);
                return false;
            }
            d.started.push_back(t);
        }
    std::printf("the program's start with the document, medians of %d:\n", runs);
    printRow("  shown", docs, &Document::started);
    printRatio("the start", docs, &Document::started);
    printRatio("the start", docs, &Document::started, "book.docx", "DOCX");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;
    if (smoke) _putenv("TEVRANO_BENCH_SMALL=1");
    QueryPerformanceFrequency(&frequency);
    TempFolder folder, programFolder, secondFolder;
    writeDocuments(folder, smoke);
    bool handOverOnly = argc > 1 && strcmp(argv[1], "--handover") == 0;
    if (!handOverOnly) {
        if (!printLoadRows(folder)) return 1;
        printSpineRows(smoke);
        if (argc > 1 && strcmp(argv[1], "--spine") == 0) return 0;
    }
    std::vector<Document> docs;
    for (const char* name : {"empty.txt", "book.rtf", "book.html", "book.epub", "book.fb2.zip", "book.docx"})
        docs.emplace_back(name);
    int runs = smoke ? 1 : kRuns;

    if (!handOverOnly && !printStartRows(folder, docs, runs)) return 1;

    if (!startMainWindow(programFolder.path)) {
        std::printf("open benchmark: no main window\n");
        return 1;
    }
    pumpMessages(300);
    mainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(appState.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(timedMainProc)));
    viewProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(appState.viewWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(timedViewProc)));
    becomeTheRunningProgram(appState.mainWindow);
    bool ok = CopyFileA(TEVRANO_EXE_PATH, secondFolder.file("tevrano.exe").c_str(), FALSE);
    for (int i = 0; i < runs && ok; ++i)
        for (Document& d : docs) {
            if (!(ok = openOnce(folder, d))) {
                std::printf("open benchmark: %s did not open in the window\n", d.name);
                break;
            }
            if (!(ok = handOverOnce(folder, secondFolder, d))) {
                std::printf("open benchmark: %s was not handed over\n", d.name);
                break;
            }
        }
    // The large plain texts by turns, each after the empty file so that only one is held at a time.
    std::vector<Document> texts = {Document("empty.txt"), Document("large.crlf.txt"),
                                   Document("large.lf.txt")};
    std::vector<double> privateAfter[3];
    int textRuns = handOverOnly ? 0 : smoke ? 1 : 3;
    for (int i = 0; i < textRuns && ok; ++i)
        for (size_t k = 1; k < texts.size() && ok; ++k) {
            ok = openOnce(folder, texts[0]) && openOnce(folder, texts[k]);
            privateAfter[k].push_back(privateMegabytes());
            if (!ok) std::printf("open benchmark: %s did not open in the window\n", texts[k].name);
        }
    SetWindowLongPtrA(appState.viewWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(viewProc));
    SetWindowLongPtrA(appState.mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mainProc));
    closeMainWindow();
    if (!ok) return 1;
    if (textRuns > 0) {
        std::printf(
            "a text of %.0f million line ends, CR LF and bare LF, opened in the window, medians of %d:\n",
            double(smoke ? kSmokeLineEnds : kLineEnds) / 1e6, textRuns);
        printRow("  to the first paint", texts, &Document::opened);
        double crlf = median(texts[1].opened), lf = median(texts[2].opened);
        std::printf("  LF / CR LF %.2f; private bytes after the open: CR LF %.0f MB, LF %.0f MB\n",
                    crlf > 0 ? lf / crlf : 0.0, median(privateAfter[1]), median(privateAfter[2]));
    }
    std::printf("the open command in the window (a drop on the view), medians of %d:\n", runs);
    printRow("  to the first paint", docs, &Document::opened);
    printRow("  the command", docs, &Document::command);
    printRow("  the paint", docs, &Document::paint);
    printRatio("to the first paint", docs, &Document::opened);
    printRatio("the command", docs, &Document::command);
    printRatio("to the first paint", docs, &Document::opened, "book.docx", "DOCX");
    printRatio("the command", docs, &Document::command, "book.docx", "DOCX");
    std::printf("a second start handing the document over to the window, by turns with the drops, medians of "
                "%d:\n",
                runs);
    printRow("  to the first paint", docs, &Document::handedOver);
    printRow("  to the handover", docs, &Document::handOverArrived);
    printRow("  then to the command", docs, &Document::handOverWaited);
    printHandOverRatio(docs);
    // The display conversion alone: after the load, the largest part of a book's open.
    const BookArchives& books = bookArchives();
    uint32_t htmlUnits = 0, fb2Units = 0;
    double htmlDisplay = displayMs(books.html, htmlUnits), fb2Display = displayMs(books.fb2Zip, fb2Units);
    if (htmlDisplay < 0 || fb2Display < 0) {
        std::printf("open benchmark: no text on screen was made\n");
        return 1;
    }
    std::printf(
        "the display conversion alone, medians of %d: book.html (UTF-8, %.1f MB) %.1f ms, book.fb2.zip "
        "(Windows-1251, %.1f MB) %.1f ms, into %.1f and %.1f million units\n",
        kRuns, double(books.html.size()) / 1e6, htmlDisplay, double(books.fb2Size) / 1e6, fb2Display,
        double(htmlUnits) / 1e6, double(fb2Units) / 1e6);
    return 0;
}
