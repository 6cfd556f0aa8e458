// The text search on the 10 MB book as the view holds it (UTF-16), for a phrase that is not in it, so
// that every candidate is tried and the whole text read; beside a memchr for a byte that is not there,
// over the same bytes in the same run. The phrase begins with the commonest Russian letter, which
// "yo" and both cases double: the worst start a phrase can have.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/bench_inputs.h"
#include "import/cp1251.h"
#include "view/text_search.h"

namespace {

const std::u16string& bookText() {
    static const std::u16string text = [] {
        const std::string& display = benchInputs().display;
        std::u16string out(display.size(), u' ');
        for (size_t i = 0; i < display.size(); i++)
            out[i] = static_cast<char16_t>(kUnicodeOf1251.unit[static_cast<uint8_t>(display[i])]);
        return out;
    }();
    return text;
}

void searchNothing(benchmark::State& state, bool matchCase) {
    const std::u16string& text = bookText();
    // "ещё нигде" (not in the book)
    const std::u16string phrase =
        u"\u0435\u0449\u0451 \u043D\u0438\u0433\u0434\u0435 \u0437\u0434\u0435\u0441\u044C";
    SearchPattern pattern;
    compileSearch(phrase.data(), static_cast<uint32_t>(phrase.size()), matchCase, false, &pattern);
    for (auto _ : state) {
        SearchMatch m = findText(pattern, text.data(), static_cast<uint32_t>(text.size()), 0, false);
        benchmark::DoNotOptimize(m);
        if (m.length != 0) state.SkipWithError("the phrase is in the book");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}

void memchrNothing(benchmark::State& state) {
    const std::u16string& text = bookText();
    // A byte value the text's bytes do not hold, so that memchr reads them all.
    bool seen[256] = {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size() * 2; i++) seen[bytes[i]] = true;
    int absent = 0;
    while (absent < 255 && seen[absent]) absent++;
    for (auto _ : state) {
        const void* hit = std::memchr(text.data(), absent, text.size() * 2);
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}

BENCHMARK(memchrNothing)->Name("Search/memchr")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchNothing, folded, false)->Name("Search/nothing_found")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchNothing, exact, true)
    ->Name("Search/nothing_found_match_case")
    ->Unit(benchmark::kMillisecond);

}  // namespace
