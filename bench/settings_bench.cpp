// One open's worth of settings work at scale, and the first-start import of a large sibling file: the save
// pass of the outgoing document (its record is updated) and the load pass with the lookup of the incoming one
// (the last record, so the lookup passes every record), on a settings file with 10, 1,000 and 10,000 document
// records. Measured as the program runs (each pass reads back the bytes the pass before it left in the file,
// and takes over what the engine kept of them) and as after another program changed the file before each
// open, which the benchmark stands in for by letting go of what the engine keeps (the save pass then walks
// the records; the load pass reads back what the save wrote).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "settings/memory_file.h"
#include "settings/settings_keys.h"
#include "settings/settings_records.h"
#include "settings/sibling_import.h"

namespace {

struct Program : SettingsRecords {
    Program() {
        fields.fileShown = 1;
        for (uint32_t i = 0; i < kRecentSlots; ++i)
            snprintf(recent.slots[i], kRecentSlotSize, "C:\\Books\\\xCA\xED\xE8\xE3\xE0 %u.fb2", i + 1);
        recent.count = kRecentSlots;
    }
};

std::string bookName(uint32_t k) {
    char name[64];
    snprintf(name, sizeof name, "\xCA\xED\xE8\xE3\xE0 %u - \xD2\xEE\xEC %u.fb2", k, k % 7 + 1);
    return name;
}
uint32_t bookSize(uint32_t k) { return 100000 + k * 37; }

// A settings file as the passes write it, with `records` records: the first made by a save pass, the
// others appended in the same form (an empty line before each section, no CR LF at the end) and the
// record count set by the engine.
std::string settingsFile(uint32_t records) {
    Program p;
    MemoryFile file;
    SettingsFileIo io = memoryFileIo(&file);
    snprintf(p.document.previousDocumentName, kPathSize, "%s", bookName(1).c_str());
    p.document.fileSize = bookSize(1);
    saveSettings(io, p.scope);
    std::string bytes(reinterpret_cast<const char*>(file.bytes), file.length);
    for (uint32_t k = 2; k <= records; ++k) {
        bytes += "\r\n\r\n[F1-" + std::to_string(k) + "]\r\nN=" + bookName(k) +
                 "\r\nL=" + std::to_string(bookSize(k)) + "\r\nP=" + std::to_string(k * 1000) +
                 "\r\nT=" + std::to_string(k % 4) + "\r\nC=" + std::to_string(k % 4);
    }
    setMemoryFile(file, bytes.data(), uint32_t(bytes.size()));
    SettingsText text;
    loadSettingsText(text, io, kPassRoom, nullptr);
    setNumber(text, "P1", "SFN", records);
    saveSettingsText(text);
    bytes.assign(reinterpret_cast<const char*>(file.bytes), file.length);
    releaseMemoryFile(file);
    return bytes;
}

void settingsPass(benchmark::State& state, uint32_t records, bool fileChanged) {
    std::string bytes = settingsFile(records);
    MemoryFile file;
    setMemoryFile(file, bytes.data(), uint32_t(bytes.size()));
    SettingsFileIo io = memoryFileIo(&file);
    Program p;
    std::string outgoing = bookName(records / 2 + 1), incoming = bookName(records);
    for (auto _ : state) {
        snprintf(p.document.previousDocumentName, kPathSize, "%s", outgoing.c_str());
        p.document.fileSize = bookSize(records / 2 + 1);
        p.view.topLineOffset = 4242;
        if (fileChanged) forgetSavedSettingsText(p.cache);
        saveSettings(io, p.scope);
        snprintf(p.document.documentName, kPathSize, "%s", incoming.c_str());
        p.document.fileSize = bookSize(records);
        SettingsEffects effects;
        loadSettings(io, p.scope, &effects);
        benchmark::DoNotOptimize(p.view.topLineOffset);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.length));
    releaseMemoryFile(file);
}

// What a pass cannot go below, on the same file: a copy of its bytes (a pass reads the file, and an
// open's save writes and its load reads it again), and a bare walk over its records with the two
// memchr calls each record needs, one to the next "[" and one to the record's "L" line.
void fileCopy(benchmark::State& state, uint32_t records) {
    std::string bytes = settingsFile(records);
    std::string copy(bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(&copy[0], bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
}

void bareWalk(benchmark::State& state, uint32_t records) {
    std::string bytes = settingsFile(records);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    auto n = uint32_t(bytes.size());
    for (auto _ : state) {
        uint32_t seen = 0;
        for (uint32_t from = 0; from < n;) {
            const void* p = std::memchr(b + from, '[', n - from);
            if (!p) break;
            auto i = uint32_t(static_cast<const uint8_t*>(p) - b);
            from = i + 1;
            if (i < 2 || b[i - 2] != '\r' || b[i - 1] != '\n') continue;
            const void* l = std::memchr(b + from, 'L', n - from);
            if (!l) break;
            from = uint32_t(static_cast<const uint8_t*>(l) - b) + 1;
            seen += b[from] == '=';
        }
        benchmark::DoNotOptimize(seen);
    }
}

// The four measurements of a file, by the names scripts/bench reads back.
struct FileBench {
    const char* name;
    void (*run)(benchmark::State&, uint32_t records);
};
const FileBench kFileBenches[] = {
    {"settingsPass", [](benchmark::State& st, uint32_t records) { settingsPass(st, records, false); }},
    {"settingsPassFileChanged",
     [](benchmark::State& st, uint32_t records) { settingsPass(st, records, true); }},
    {"settingsFileCopy", fileCopy},
    {"settingsBareWalk", bareWalk},
};

void registerPasses() {
    for (uint32_t records : {10u, 1000u, 10000u}) {
        std::string suffix =
            "/" + std::to_string(records) + "/" + std::to_string(settingsFile(records).size());
        for (const FileBench& b : kFileBenches)
            benchmark::RegisterBenchmark((b.name + suffix).c_str(),
                                         [run = b.run, records](benchmark::State& st) { run(st, records); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
    }
}

// The first-start import of a sibling file whose document entries all have one size and names of
// their own: each entry is looked up among the records made before it, by name and size, and a new
// record made.
std::string siblingFile(uint32_t entries) {
    std::string bytes(kSiblingHeaderSize, '\0');
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(char(v >> (8 * i)));
    };
    u32(entries);
    for (uint32_t k = 1; k <= entries; ++k) {
        std::string name = bookName(k);
        u32(12 + uint32_t(name.size()));
        u32(k * 1000);
        u32(4096);
        bytes += name;
        u32(0);
        u32(0);
    }
    u32(0);
    return bytes;
}

void siblingImport(benchmark::State& state, uint32_t entries) {
    std::string bytes = siblingFile(entries);
    MemoryFile sibling, own;
    setMemoryFile(sibling, bytes.data(), uint32_t(bytes.size()));
    SettingsFileIo siblingIo = memoryFileIo(&sibling), ownIo = memoryFileIo(&own);
    for (auto _ : state) {
        releaseMemoryFile(own);
        SettingsRecords r;
        SettingsEffects effects;
        importSiblingSettings(siblingIo, ownIo, r.scope, &effects);
        benchmark::DoNotOptimize(own.length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    releaseMemoryFile(sibling);
    releaseMemoryFile(own);
}

const bool registered = (registerPasses(), true);
const bool importRegistered =
    (benchmark::RegisterBenchmark("siblingImport/20000-entries",
                                  [](benchmark::State& st) { siblingImport(st, 20000); })
         ->Unit(benchmark::kMillisecond)
         ->UseRealTime(),
     true);

}  // namespace
