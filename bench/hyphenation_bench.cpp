// The patterns' load: a language's patterns unpacked and made into libhyphen's dictionary, as the
// hyphenator does the first time it is asked for a word of that language, then released.
#include <benchmark/benchmark.h>

#include <string>

#include "view/hyphenation.h"

namespace {

void loadPatterns(benchmark::State& state, HyphenLanguage language, const char16_t* word, uint32_t length) {
    uint8_t marks[kLongestHyphenatedWord];
    for (auto _ : state) {
        Hyphenator hyphenator = {};
        bool ok = hyphenateWord(hyphenator, language, word, length, marks);
        benchmark::DoNotOptimize(ok);
        releaseHyphenator(hyphenator);
    }
}

void registerAll() {
    struct Language {
        const char* name;
        HyphenLanguage language;
        const char16_t* word;
    };
    static const Language kLanguages[] = {
        {"russian", kRussian, u"\u043f\u0435\u0440\u0435\u043d\u043e\u0441"},
        {"ukrainian", kUkrainian, u"\u043f\u0435\u0440\u0435\u043d\u043e\u0441"},
        {"english", kEnglish, u"hyphenation"},
        {"german", kGerman, u"silbentrennung"},
        {"french", kFrench, u"anticonstitutionnellement"}};
    for (const Language& l : kLanguages) {
        uint32_t length = 0;
        while (l.word[length]) ++length;
        benchmark::RegisterBenchmark(
            (std::string("loadPatterns/") + l.name).c_str(),
            [l, length](benchmark::State& st) { loadPatterns(st, l.language, l.word, length); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

const bool registered = (registerAll(), true);

}  // namespace
