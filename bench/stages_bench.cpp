// Every stage of opening and showing a document on the same inputs, each beside a memcpy of the same
// bytes in the same run, so that a figure reads against the machine's limit. scripts/bench prints them
// as one table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "import/codepages.h"
#include "import/display_conversion.h"
#include "import/loader.h"
#include "import/markup.h"
#include "import/output_block.h"
#include "import/reflow.h"
#include "import/rtf_reader.h"
#include "import/rtf_text.h"
#include "import/utf16.h"
#include "view/hyphen_break.h"
#include "view/justify.h"
#include "view/line_breaker.h"
#include "view/line_table.h"

namespace {

// A view without a copy: the pointer holds only while the string lives unchanged, as the inputs do
// during a run.
const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
// The converters take 32-bit lengths, so an input has to stay below 4 GiB.
uint32_t sizeOf(const std::string& s) { return uint32_t(s.size()); }

// Called after the timing loop, when iterations() is the final count: 1,000 passes over 3,000
// bytes report 3,000,000 bytes. The product is formed in 64 bits because it soon outgrows 32.
void setBytes(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The reference: the same number of bytes copied once.
void copyBytes(benchmark::State& state, const std::string* input) {
    // Allocated and zeroed once, ahead of the loop, so that only the copy is timed.
    std::vector<uint8_t> to(input->size());
    for (auto _ : state) {
        std::memcpy(to.data(), input->data(), input->size());
        // The buffer is never read, so the compiler could drop the copy. This line lets the
        // pointer escape, and the clobber after it makes the written bytes count as observed.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, input->size());
}

// The raw text into a UTF-16 block of its own, as the open command does before the layout.
void convertDisplay(benchmark::State& state, const std::string* input, int32_t encoding) {
    std::vector<char16_t> display(input->size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            convertToDisplay(bytesOf(*input), sizeOf(*input), encoding, TXT, display.data()));
        benchmark::ClobberMemory();
    }
    setBytes(state, input->size());
}

void guess(benchmark::State& state, const std::string* input) {
    for (auto _ : state) benchmark::DoNotOptimize(guessEncoding(bytesOf(*input), sizeOf(*input)));
    setBytes(state, input->size());
}

// The detection looks at the first 3000 bytes of the sample: those are the bytes it processes.
void detect(benchmark::State& state, const std::string* sample) {
    for (auto _ : state) benchmark::DoNotOptimize(detectFormat(bytesOf(*sample), sizeOf(*sample)));
    // A sample shorter than the window counts whole: 2,000 bytes count as 2,000, while 10,000
    // count as 3,000.
    setBytes(state, sample->size() < kDetectionWindow ? sample->size() : kDetectionWindow);
}

// Each pass starts from a fresh block and a zero lastBreak, so no pass inherits state from the one
// before. Opening and freeing the block are inside the timed part.
void markup(benchmark::State& state, const std::string* input) {
    for (auto _ : state) {
        OutputBlock out;
        openOutput(out, sizeOf(*input) + kBlockReserve);
        uint8_t lastBreak = 0;
        benchmark::DoNotOptimize(convertMarkup(bytesOf(*input), sizeOf(*input), out, lastBreak));
        free(out.data);
    }
    setBytes(state, input->size());
}

// The figure covers two steps, the layout hints and the reflow that uses them, since both run in
// each pass.
void reflow(benchmark::State& state, const std::string* input) {
    for (auto _ : state) {
        // The hints come from a prefix; the smaller of the two sizes keeps a short input from
        // being read past its end.
        uint32_t n = sizeOf(*input) < kSamplePrefix ? sizeOf(*input) : kSamplePrefix;
        TextLayoutHints hints = computeLayoutHints(bytesOf(*input), n, kSamplePrefix);
        OutputBlock out;
        openOutput(out, sizeOf(*input) + kBlockReserve);
        benchmark::DoNotOptimize(reflowPlainText(bytesOf(*input), sizeOf(*input), hints, out));
        free(out.data);
    }
    setBytes(state, input->size());
}

// The UTF-16 text after its mark decoded to UTF-8, as the loader does before anything else.
void decodeUtf16(benchmark::State& state, const std::string* input) {
    // The subtraction is unsigned, so the input must hold at least the two bytes of the mark.
    auto length = uint32_t(input->size() - 2);
    std::vector<uint8_t> out(size_t(utf8Capacity(length)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(utf16ToUtf8(bytesOf(*input) + 2, length, false, out.data()));
        benchmark::ClobberMemory();
    }
    // The two mark bytes are counted though not decoded, which keeps the size equal to that of the
    // memcpy/utf16 row.
    setBytes(state, input->size());
}

void rtfLayout(benchmark::State& state, const std::string* input) {
    for (auto _ : state) {
        OutputBlock out;
        openOutput(out, sizeOf(*input) + kBlockReserve);
        benchmark::DoNotOptimize(layoutRtfPlainText(bytesOf(*input), sizeOf(*input), out));
        free(out.data);
    }
    setBytes(state, input->size());
}

// The RTF document read into its plain text, as the loader does before the layout.
void rtfRead(benchmark::State& state, const std::string* input) {
    std::vector<uint8_t> text(input->size() * kRtfTextPerByte);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            readRtfText(bytesOf(*input), sizeOf(*input), text.data(), uint32_t(text.size())));
        benchmark::ClobberMemory();
    }
    setBytes(state, input->size());
}

// The display text's characters per second (a character is one UTF-16 unit of it), counted as bytes
// so that the figure stands beside memcpy of the same text in Windows-1251.
void breakText(benchmark::State& state, const std::u16string* input) {
    const BenchInputs& in = benchInputs();
    for (auto _ : state) {
        LineTable table = breakLines(input->data(), uint32_t(input->size()), in.widths, in.textWidth);
        benchmark::DoNotOptimize(table.words);
        releaseLineTable(table);
    }
    setBytes(state, input->size());
}

// The same `width` pixels wide.
void breakTextAt(benchmark::State& state, const std::u16string* input, uint32_t width) {
    const BenchInputs& in = benchInputs();
    for (auto _ : state) {
        LineTable table = breakLines(input->data(), uint32_t(input->size()), in.widths, width);
        benchmark::DoNotOptimize(table.words);
        releaseLineTable(table);
    }
    setBytes(state, input->size());
}

// With hyphenation (`width` 0 is the 1920-pixel view's text width), the text a book that declares `declared`
// (none: each paragraph with a Cyrillic word is looked into for the letters of Ukrainian). The patterns and
// the recent words are kept from one run to the next, as the program keeps them from one layout to the next.
void breakTextHyphenated(benchmark::State& state, const std::u16string* input, uint32_t width,
                         HyphenLanguage declared) {
    const BenchInputs& in = benchInputs();
    static Hyphenator hyphenator = {};
    uint32_t maxWidth = width ? width : in.textWidth;
    for (auto _ : state) {
        LineHyphenation hyphenation;
        hyphenation.hyphenator = &hyphenator;
        hyphenation.declared = declared;
        LineTable table =
            breakLines(input->data(), uint32_t(input->size()), in.widths, maxWidth, &hyphenation);
        benchmark::DoNotOptimize(table.words);
        releaseLineTable(table);
    }
    setBytes(state, input->size());
}

// Every line of the text justified as the painter justifies it: the CR LF taken off, the last line
// of each paragraph and of the text at its natural widths.
void justifyAll(benchmark::State& state, const std::u16string* input) {
    const BenchInputs& in = benchInputs();
    auto size = uint32_t(input->size());
    LineTable table = breakLines(input->data(), size, in.widths, in.textWidth);
    uint32_t count = lineCount(table), longest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = lineEnd(table, i, size) - lineStart(table, i);
        if (n > longest) longest = n;
    }
    std::vector<int32_t> advances(longest + 1);
    const char16_t* text = input->data();
    for (auto _ : state) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t start = lineStart(table, i), length = lineEnd(table, i, size) - start;
            bool paragraphEnd = i + 1 == count;
            if (length >= 2 && text[start + length - 2] == '\r' && text[start + length - 1] == '\n') {
                length -= 2;
                paragraphEnd = true;
            }
            justifyLine(text + start, length, paragraphEnd, in.widths, int32_t(in.textWidth),
                        advances.data());
        }
        benchmark::DoNotOptimize(advances.data());
        benchmark::ClobberMemory();
    }
    releaseLineTable(table);
    setBytes(state, input->size());
}

struct Samples {
    std::string txt, html, fb2;
};
const Samples& samples() {
    // Built at the first call and kept until exit, so the pointers that the registered benchmarks
    // hold stay valid.
    static const Samples s = {samplePrefix(benchInputs().cp1251), samplePrefix(benchInputs().html),
                              samplePrefix(benchInputs().fb2)};
    return s;
}

void registerAll() {
    const BenchInputs& in = benchInputs();
    const Samples& s = samples();
    struct Input {
        const char* name;
        const std::string* bytes;
    };
    const Input copies[] = {{"cp1251", &in.cp1251},
                            {"cp866", &in.cp866},
                            {"koi8r", &in.koi8r},
                            {"utf8", &in.utf8},
                            {"lf", &in.lf},
                            {"utf16", &in.utf16},
                            {"html", &in.html},
                            {"fb2", &in.fb2},
                            {"plain", &in.plain},
                            {"display", &in.display},
                            {"window", &s.txt},
                            {"emptyLines", &in.emptyLines},
                            {"ampersands", &in.ampersands},
                            {"rtf", &in.rtf}};
    auto add = [](std::string name, auto&& run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMicrosecond)->UseRealTime();
    };
    for (const Input& c : copies) {
        // The window is only the 3000 bytes the detection looks at.
        static std::string window = s.txt.substr(0, kDetectionWindow);
        const std::string* bytes = std::string(c.name) == "window" ? &window : c.bytes;
        add(std::string("memcpy/") + c.name, [bytes](benchmark::State& st) { copyBytes(st, bytes); });
    }
    add("breakLines/display", [&in](benchmark::State& st) { breakText(st, &in.displayUnits); });
    add("breakLines/emptyLines", [&in](benchmark::State& st) { breakText(st, &in.emptyLineUnits); });
    add("breakLines/display-hy",
        [&in](benchmark::State& st) { breakTextHyphenated(st, &in.displayUnits, 0, kRussian); });
    add("breakLines/display-hy-txt",
        [&in](benchmark::State& st) { breakTextHyphenated(st, &in.displayUnits, 0, kNoHyphenation); });
    add("breakLines/display-600", [&in](benchmark::State& st) { breakTextAt(st, &in.displayUnits, 600); });
    add("breakLines/display-600-hy",
        [&in](benchmark::State& st) { breakTextHyphenated(st, &in.displayUnits, 600, kRussian); });
    add("justifyLine/display", [&in](benchmark::State& st) { justifyAll(st, &in.displayUnits); });
    const Input encodings[] = {
        {"cp1251", &in.cp1251}, {"cp866", &in.cp866}, {"koi8r", &in.koi8r}, {"utf8", &in.utf8}};
    const int32_t codes[] = {ANSI, ASCII, KOI8R, UTF8};
    for (int e = 0; e < 4; ++e) {
        const std::string* bytes = encodings[e].bytes;
        int32_t code = codes[e];
        add(std::string("convertToDisplay/") + encodings[e].name,
            [bytes, code](benchmark::State& st) { convertDisplay(st, bytes, code); });
    }
    add("convertToDisplay/ampersands",
        [&in](benchmark::State& st) { convertDisplay(st, &in.ampersands, ANSI); });
    for (const Input& e : encodings) {
        const std::string* bytes = e.bytes;
        add(std::string("guessEncoding/") + e.name, [bytes](benchmark::State& st) { guess(st, bytes); });
    }
    add("detectFormat/window", [&s](benchmark::State& st) { detect(st, &s.txt); });
    add("detectFormat/window-html", [&s](benchmark::State& st) { detect(st, &s.html); });
    add("detectFormat/window-fb2", [&s](benchmark::State& st) { detect(st, &s.fb2); });
    add("convertMarkup/html", [&in](benchmark::State& st) { markup(st, &in.html); });
    add("convertMarkup/fb2", [&in](benchmark::State& st) { markup(st, &in.fb2); });
    add("reflowPlainText/cp1251", [&in](benchmark::State& st) { reflow(st, &in.cp1251); });
    add("reflowPlainText/lf", [&in](benchmark::State& st) { reflow(st, &in.lf); });
    add("utf16ToUtf8/utf16", [&in](benchmark::State& st) { decodeUtf16(st, &in.utf16); });
    add("readRtfText/rtf", [&in](benchmark::State& st) { rtfRead(st, &in.rtf); });
    add("layoutRtfPlainText/plain", [&in](benchmark::State& st) { rtfLayout(st, &in.plain); });
}

// The comma expression runs the registration during static initialization, before main, and so
// also calls for the inputs then, whichever rows are later chosen.
const bool registered = (registerAll(), true);

}  // namespace
