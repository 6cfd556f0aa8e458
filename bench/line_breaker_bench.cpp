/*
 * Times breakLines over a generated text at a fixed width of 1900 pixels, releasing the line table
 * inside the timed loop so that its cost counts too.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "view/line_breaker.h"
#include "view/line_table.h"

namespace {

// A long Russian-like paragraph text in Windows-1251, with widths of a 16-pixel proportional font.
std::string sampleText() {
    size_t target = getenv("TEVRANO_BENCH_SMALL") ? 100000 : 10000000;
    std::string text;
    // The fixed seed gives the same text on every run, so results can be compared.
    unsigned seed = 1;
    while (text.size() < target) {
        seed = seed * 1103515245 + 12345;
        // Words have 2 to 10 letters from 0xE0 to 0xFF; about one in forty ends its paragraph.
        int word = 2 + (seed >> 16) % 9;
        for (int i = 0; i < word; ++i) text += char(0xE0 + (seed >> (i % 16)) % 32);
        text += (seed >> 8) % 40 == 0 ? "\r\n" : " ";
    }
    return text;
}

void BM_breakLines(benchmark::State& state) {
    static const std::string text = sampleText();
    CharWidths widths;
    // Letter widths cycle from 6 to 10 pixels.
    for (int i = 0; i < 256; ++i) widths.width[i] = 6 + i % 5;
    widths.width[' '] = 4;
    for (auto _ : state) {
        LineTable table = breakLines(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                     widths, 1900);
        benchmark::DoNotOptimize(table.words);
        releaseLineTable(table);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_breakLines)->Unit(benchmark::kMillisecond);

}  // namespace
