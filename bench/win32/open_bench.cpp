// The open benchmark: tevrano.exe itself under Wine (or Windows), started with a document on its
// command line as a user starts it, timed from the process's creation until its window shows the
// document's name in the title and answers a message (the load and the layout are behind it). It
// opens a 7 MB RTF document made of the corpus's Russian RTF documents and an empty file, five times
// each by turns, and prints the medians and their difference: what reading the RTF costs on top of
// starting the program.
//
// open_bench            the run, one line of results
// open_bench --smoke    one open of each on a 200 KB document (the test suite's, so that the
//                       benchmark cannot rot); it fails when a document did not show, never on a time
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "support_win.h"

namespace {

constexpr size_t kRtfBytes = 7u << 20, kSmokeRtfBytes = 200u << 10;
constexpr int kRuns = 5;
constexpr DWORD kShowTimeoutMs = 60000;

// Milliseconds from the start of tevrano.exe with `name` until its window shows it; -1 when it
// never did.
double openOnce(const TempFolder& folder, const char* name) {
    LARGE_INTEGER frequency, start, shown;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    Program program;
    if (!program.start(folder.path, "\"" + folder.file(name) + "\"")) return -1;
    std::string title = std::string("Tevrano - ") + name;
    HWND window = program.findMainWindow(kShowTimeoutMs);
    bool ok = false;
    if (window) {
        DWORD begin = GetTickCount();
        while (!(ok = windowText(window) == title) && GetTickCount() - begin < kShowTimeoutMs) Sleep(1);
        ok = ok && answers(window);
    }
    QueryPerformanceCounter(&shown);
    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
    if (program.wait(20000) != 0) ok = false;
    return ok ? double(shown.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart) : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;
    TempFolder folder;
    std::string rtf = benchRtf(smoke ? kSmokeRtfBytes : kRtfBytes);
    writeFile(folder.file("book.rtf"), rtf);
    writeFile(folder.file("empty.txt"), "");
    std::vector<double> book, empty;
    for (int i = 0; i < (smoke ? 1 : kRuns); ++i) {
        double e = openOnce(folder, "empty.txt"), b = openOnce(folder, "book.rtf");
        if (e < 0 || b < 0) {
            std::printf("open benchmark: a document did not show\n");
            return 1;
        }
        empty.push_back(e);
        book.push_back(b);
    }
    std::printf("open %.1f MB RTF %.0f ms, empty file %.0f ms, difference %.0f ms (medians of %d)\n",
                double(rtf.size()) / (1 << 20), median(book), median(empty), median(book) - median(empty),
                int(book.size()));
    return 0;
}
