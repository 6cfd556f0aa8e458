// What several host tests need alike: the bytes of a corpus document or a fixture file, a text with
// other line ends, a comparison with a golden file, the bytes of a settings file or text held in
// memory with one value read back, and the encoding guess and the display conversion to UTF-16
// written out step by step for the fast paths to be checked against.
// Every helper returns an owned string; nothing here keeps state between calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/cp1251.h"
#include "import/display_conversion.h"
#include "import/entities.h"
#include "settings/document_types.h"
#include "settings/memory_file.h"
#include "settings/settings_file.h"

// The whole file, or nothing when it cannot be opened.
inline std::string readFile(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// A document of tests/corpus, by its path there ("txt/...").
inline std::string readCorpus(const char* path) {
    return readFile(std::string(TEVRANO_CORPUS_DIR) + "/" + path);
}

// The text with every CR LF written as `lineEnd` instead.
inline std::string withLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += lineEnd;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Whether every CR and LF of the text is part of a CR LF pair.
inline bool onlyCrLf(const std::string& text) {
    return withLineEnds(text, "").find_first_of("\r\n") == std::string::npos;
}

// A file of the settings fixtures.
inline std::string settingsFixture(const char* name) {
    return std::string(TEVRANO_FIXTURES_DIR) + "/settings/" + name;
}

// Compares with a golden file of the settings fixtures; TEVRANO_WRITE_GOLDEN=1 rewrites it from the
// actual bytes.
inline void expectGolden(const std::string& actual, const char* name) {
    if (std::getenv("TEVRANO_WRITE_GOLDEN")) std::ofstream(settingsFixture(name), std::ios::binary) << actual;
    std::ifstream in(settingsFixture(name), std::ios::binary);
    ASSERT_TRUE(in.good()) << settingsFixture(name);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(actual, golden.str()) << name;
}

inline std::string bytesOf(const MemoryFile& file) {
    return std::string(reinterpret_cast<const char*>(file.bytes), file.length);
}

inline std::string bytesOf(const SettingsText& text) {
    return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
}

// One value of the settings file behind `io` as a fresh pass would read it; "<none>" when it is absent.
inline std::string settingsValue(const SettingsFileIo& io, const char* section, const char* key) {
    SettingsText text;
    loadSettingsText(text, io, 0, nullptr);
    char out[512];
    getValue(text, section, key, "<none>", out, sizeof out);
    releaseSettingsText(text);
    return out;
}

// The guess as the two-byte UTF-8 test and the ranking of the vowels have it, one byte at a time:
// what the guess gave before well-formed UTF-8 counted.
inline Encoding twoByteTestAndRanking(const std::string& s) {
    const auto* t = reinterpret_cast<const uint8_t*>(s.data());
    auto length = uint32_t(s.size());
    uint64_t pairs = 0, runs = 0;
    uint32_t run = 0;
    for (uint32_t i = 0; i < length;) {
        if (i + 1 < length && (t[i] & 0xE0) == 0xC0 && (t[i + 1] & 0xC0) == 0x80) {
            ++pairs;
            if (++run == 4) {
                run = 0;
                ++runs;
            }
            i += 2;
        } else {
            run = 0;
            ++i;
        }
    }
    if (pairs && pairs * 100 / (length - pairs) >= 5 && (pairs / 3 == 0 || runs * 100 / (pairs / 3) >= 20))
        return UTF8;
    uint32_t counts[256] = {};
    for (uint32_t i = 0; i < length; ++i) ++counts[t[i]];
    const uint8_t vowels[3][10] = {{0xC0, 0xE0, 0xCE, 0xEE, 0xC5, 0xE5, 0xC8, 0xE8, 0xD3, 0xF3},
                                   {0x80, 0xA0, 0x8E, 0xAE, 0x85, 0xA5, 0x88, 0xA8, 0x93, 0xE3},
                                   {0xE1, 0xC1, 0xEF, 0xCF, 0xE5, 0xC5, 0xE9, 0xC9, 0xF5, 0xD5}};
    bool taken[256] = {};
    uint32_t hits[3] = {};
    for (int r = 0; r < 5; ++r) {
        int best = 0x80;
        while (taken[best]) ++best;
        for (int c = 0x80; c < 0x100; ++c)
            if (!taken[c] && counts[c] > counts[best]) best = c;
        taken[best] = true;
        for (int e = 0; e < 3; ++e)
            for (uint8_t v : vowels[e]) hits[e] += v == best;
    }
    int e = 0;
    for (int k = 1; k < 3; ++k)
        if (hits[k] > hits[e]) e = k;
    return e == 0 ? ANSI : e == 1 ? ASCII : KOI8R;
}

// The UTF-16 text as UTF-8, for the messages of failed comparisons.
inline std::string utf8Of(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The display text of a raw text in `encoding` and `format`, written as UTF-8 for comparisons and
// messages.
inline std::string displayUtf8(const std::string& raw, int32_t encoding, uint8_t format) {
    std::u16string units(raw.size() + 1, u'\0');
    units.resize(convertToDisplay(reinterpret_cast<const uint8_t*>(raw.data()), uint32_t(raw.size()),
                                  encoding, format, &units[0]));
    return utf8Of(units);
}

// A plain walk of the conversion, one character at a time, with the forms' values computed and then
// checked (rather than their bytes' ranges): the characters it gives, and where each begins in the raw
// and in the display text.
struct Walked {
    std::u16string text;
    std::vector<uint32_t> rawStart, displayStart;
};

inline Walked plainWalk(const std::string& raw, int32_t encoding, uint8_t format) {
    Walked w;
    const auto* bytes = reinterpret_cast<const uint8_t*>(raw.data());
    auto length = uint32_t(raw.size());
    bool entities = encoding != UTF8 || format == HTML || format == FB2;
    const DisplayTable& table = displayTable(encoding == UTF8 ? ANSI : encoding);
    for (uint32_t i = 0; i < length;) {
        w.rawStart.push_back(i);
        w.displayStart.push_back(uint32_t(w.text.size()));
        uint32_t character = 0, taken = 1;
        const uint8_t* at = bytes + i;
        if (bytes[i] == '&' && entities && decodeAnyEntity(at, bytes + length, character)) {
            taken = uint32_t(at - (bytes + i));
        } else if (encoding != UTF8 || bytes[i] < 0x80) {
            character = table.unit[bytes[i]];
        } else {
            uint8_t b0 = bytes[i];
            uint32_t n = b0 >= 0xF8 ? 0 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
            uint32_t value = n == 4 ? b0 & 0x07u : n == 3 ? b0 & 0x0Fu : b0 & 0x1Fu;
            bool whole = n && i + n <= length;
            for (uint32_t k = 1; whole && k < n; ++k) {
                whole = (bytes[i + k] & 0xC0) == 0x80;
                value = value << 6 | (bytes[i + k] & 0x3Fu);
            }
            const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (whole && value >= least[n] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                character = value;
                taken = n;
            } else {
                character = table.unit[b0];
            }
        }
        if (character >= 0x10000) {
            w.text += char16_t(0xD800 + ((character - 0x10000) >> 10));
            w.text += char16_t(0xDC00 + ((character - 0x10000) & 0x3FF));
        } else {
            w.text += char16_t(character);
        }
        for (uint32_t k = 1; k < taken; ++k) {
            w.rawStart.push_back(i + k);
            w.displayStart.push_back(w.displayStart.back());
        }
        i += taken;
    }
    return w;
}
