// The settings file engine: a settings text and a sequence of lookups, changes and saves, all from the
// input. Every lookup is checked against a small model of the file format (sections, bodies, key
// lines, first match wins), every change must read back, a save must write the text byte for byte, a
// save that fails halfway must leave the file as it was, and the last value set for each key must
// still be there at the end. A text that starts empty must keep the file's layout (an empty line
// before every later section, no CR LF after the last line).
#include <map>
#include <string>
#include <utility>

#include "fuzz/fuzz_support.h"
#include "settings/memory_file.h"
#include "settings/settings_file.h"

namespace {

const char* const kSections[] = {"H", "P1", "P10", "R1", "F1", "F12", "A b", "\xC0"};
const char* const kKeys[] = {"AO", "A", "F1", "F10", "N", "L", "x y", "FH", "\xE0\xE1"};

bool lineAt(const std::string& t, size_t start, size_t* end) {
    if (start > t.size()) return false;
    size_t e = t.find("\r\n", start);
    *end = e == std::string::npos ? t.size() : e;
    return true;
}

// The model: the value of key in section, or false.
bool modelValue(const std::string& t, const std::string& section, const std::string& key,
                std::string* value) {
    const std::string header = "[" + section + "]";
    size_t pos = 0, end = 0;
    bool inSection = false, found = false;
    while (lineAt(t, pos, &end)) {
        std::string line = t.substr(pos, end - pos);
        if (!line.empty() && line[0] == '[') {
            if (inSection) return false;  // the body ended without the key
            if (line == header) inSection = found = true;
        } else if (inSection && line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
                   line[key.size()] == '=') {
            *value = line.substr(key.size() + 1);
            return true;
        }
        if (end == t.size()) break;
        pos = end + 2;
    }
    (void)found;
    return false;
}

std::string textOf(const SettingsText& text) {
    return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
}

std::string readBack(const SettingsText& text, const char* section, const char* key) {
    std::string out(text.length + 16, '\0');
    uint32_t n = getValue(text, section, key, "\x01<none>", &out[0], uint32_t(out.size()));
    out.resize(n);
    return out;
}

void checkAgainstModel(const SettingsText& text, const char* section, const char* key) {
    std::string expected;
    if (!modelValue(textOf(text), section, key, &expected)) expected = "\x01<none>";
    std::string got = readBack(text, section, key);
    if (got != expected) {
        std::string t = textOf(text);
        std::fprintf(stderr, "[%s] %s: engine \"%s\", model \"%s\"\ntext:", section, key, got.c_str(),
                     expected.c_str());
        for (unsigned char c : t) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
        std::fprintf(stderr, "\n");
    }
    FUZZ_CHECK(got == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    InputReader in{data, size};
    uint32_t textLength = in.u16();
    if (textLength > in.size) textLength = uint32_t(in.size);

    MemoryFile file;
    if (textLength || (in.byte() & 1)) setMemoryFile(file, in.data, textLength);
    bool startsEmpty = textLength == 0;
    in.data += textLength;
    in.size -= textLength;
    SettingsFileIo io = memoryFileIo(&file);
    SettingsCache cache;
    SettingsText text;
    loadSettingsText(text, io, uint32_t(in.byte()) * 4, &cache);
    FUZZ_CHECK(!text.unreadable);
    FUZZ_CHECK(text.length == textLength);

    std::map<std::pair<int, int>, std::string> model;
    for (int step = 0; step < 64 && in.size; ++step) {
        uint8_t op = in.byte();
        int si = in.byte() % int(sizeof kSections / sizeof *kSections);
        int ki = in.byte() % int(sizeof kKeys / sizeof *kKeys);
        const char* section = kSections[si];
        const char* key = kKeys[ki];
        switch (op % 6) {
        case 0:
        case 1: {  // set a value: bytes of the input up to a terminator; it is kept up to its first CR LF
            uint32_t n = in.byte() % 40;
            std::string value;
            for (uint32_t i = 0; i < n && in.size; ++i) {
                uint8_t b = in.byte();
                value += char(b == 0 ? 'v' : b);
            }
            if (op % 6 == 1) value += "\r\n[H]\r\nCP=7";
            std::string given = value;
            size_t lineEnd = value.find("\r\n");
            if (lineEnd != std::string::npos) value.resize(lineEnd);
            FUZZ_CHECK(setValue(text, section, key, given.c_str()));
            FUZZ_CHECK(readBack(text, section, key) == value);
            model[{si, ki}] = value;
            break;
        }
        case 2: {
            uint32_t number = in.u32();
            FUZZ_CHECK(setNumber(text, section, key, number));
            FUZZ_CHECK(getNumber(text, section, key) == number);
            char digits[kNumberTextSize];
            model[{si, ki}] = numberToText(number, digits);
            break;
        }
        case 3: {  // a lookup with a small buffer: always terminated, cut to capacity - 1
            uint32_t capacity = in.byte() % 8;
            char small[8];
            std::memset(small, 0x55, sizeof small);
            uint32_t n = getValue(text, section, key, "default", small, capacity);
            if (capacity == 0) {
                FUZZ_CHECK(n == 0 && uint8_t(small[0]) == 0x55);
            } else {
                FUZZ_CHECK(n < capacity && small[n] == 0);
            }
            checkAgainstModel(text, section, key);
            break;
        }
        case 4: {  // save, then load the file again: the same bytes
            std::string before = textOf(text);
            bool halfway = op & 0x80;
            file.failWriteHalfway = halfway;
            std::string onDisk =
                file.exists ? std::string(reinterpret_cast<const char*>(file.bytes), file.length) : "";
            bool existed = file.exists;
            bool saved = saveSettingsText(text);
            file.failWriteHalfway = false;
            if (halfway) {
                FUZZ_CHECK(!saved);
                FUZZ_CHECK(file.exists == existed);
                if (existed)
                    FUZZ_CHECK(std::string(reinterpret_cast<const char*>(file.bytes), file.length) == onDisk);
            } else {
                FUZZ_CHECK(saved);
            }
            FUZZ_CHECK(!file.temporaryExists);
            bool loaded = loadSettingsText(text, io, 0, &cache);
            if (!halfway || existed) FUZZ_CHECK(loaded);
            if (!halfway) FUZZ_CHECK(textOf(text) == before);
            if (halfway) {  // the text is whatever the file still holds; the model goes with it
                model.clear();
                startsEmpty = false;
            }
            break;
        }
        default: checkAgainstModel(text, section, key); break;
        }
    }
    for (const auto& entry : model) {
        const char* section = kSections[entry.first.first];
        const char* key = kKeys[entry.first.second];
        FUZZ_CHECK(readBack(text, section, key) == entry.second);
        checkAgainstModel(text, section, key);
    }
    if (startsEmpty) {
        std::string t = textOf(text);
        FUZZ_CHECK(t.size() < 2 || t.compare(t.size() - 2, 2, "\r\n") != 0);
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i] == '[' && i >= 2 && t[i - 1] == '\n' && t[i - 2] == '\r')
                FUZZ_CHECK(i >= 4 && t.compare(i - 4, 4, "\r\n\r\n") == 0);
        }
    }
    releaseSettingsText(text);
    releaseSettingsCache(cache);
    releaseMemoryFile(file);
    return 0;
}
