// The settings engine against a plain model of the settings file written from the file's rules alone:
// a string, every lookup a scan from its first byte, every change a splice, no index and nothing kept
// between passes. Random sequences of setValue, getValue, getNumber and record lookups run on both,
// with saves and new passes over the file, and the file edited by hand between the passes; every
// result and every byte must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/letter_case_1251.h"
#include "settings/memory_file.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"

#include "test_support.h"

namespace {

// The model. A text is the file's bytes; lines end with CR LF only.
struct Model {
    std::string text;

    bool lineStart(size_t i) const {
        return i == 0 || (i >= 2 && text[i - 2] == '\r' && text[i - 1] == '\n');
    }

    // The first CR LF at or after `from`, or the end of the text.
    size_t lineEnd(size_t from) const {
        size_t i = text.find("\r\n", from);
        return i == std::string::npos ? text.size() : i;
    }

    // The body of the first header "[name]" that opens a line and ends at CR LF or the end of the text.
    bool findSection(const std::string& name, size_t* bodyStart, size_t* bodyEnd,
                     bool* headerEndsText) const {
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '[' || !lineStart(i)) continue;
            size_t close = i + 1 + name.size();
            if (text.compare(i + 1, name.size(), name) != 0 || close >= text.size() || text[close] != ']')
                continue;
            bool ends = close + 1 == text.size();
            if (!ends && text.compare(close + 1, 2, "\r\n") != 0) continue;
            *headerEndsText = ends;
            *bodyStart = ends ? text.size() : close + 3;
            *bodyEnd = text.size();
            for (size_t j = *bodyStart; j < text.size(); ++j)
                if (text[j] == '[' && j >= 2 && text[j - 2] == '\r' && text[j - 1] == '\n') {
                    *bodyEnd = j - 2 < *bodyStart ? *bodyStart : j - 2;
                    break;
                }
            return true;
        }
        return false;
    }

    struct Key {
        bool found = false, nonEmpty = false;
        size_t valueStart = 0, valueEnd = 0, lastNonEmptyEnd = 0;
    };

    Key findKey(size_t bodyStart, size_t bodyEnd, const std::string& key) const {
        Key k;
        for (size_t pos = bodyStart; pos < bodyEnd;) {
            size_t end = std::min(lineEnd(pos), bodyEnd);
            if (end > pos) {
                k.nonEmpty = true;
                k.lastNonEmptyEnd = end;
                if (end - pos > key.size() && text.compare(pos, key.size(), key) == 0 &&
                    text[pos + key.size()] == '=') {
                    k.found = true;
                    k.valueStart = pos + key.size() + 1;
                    k.valueEnd = lineEnd(k.valueStart);
                    return k;
                }
            }
            pos = end + 2;
        }
        return k;
    }

    std::string getValue(const std::string& section, const std::string& key, const std::string& fallback,
                         size_t capacity) const {
        std::string value = fallback;
        size_t start, end;
        bool endsText;
        if (!section.empty() && !key.empty() && findSection(section, &start, &end, &endsText)) {
            Key k = findKey(start, end, key);
            if (k.found) value = text.substr(k.valueStart, k.valueEnd - k.valueStart);
        }
        return value.substr(0, capacity - 1);
    }

    uint32_t getNumber(const std::string& section, const std::string& key) const {
        return textToNumber(getValue(section, key, "", 12).c_str());
    }

    void setValue(const std::string& section, const std::string& key, const std::string& value) {
        size_t start, end;
        bool endsText;
        if (!findSection(section, &start, &end, &endsText)) {
            if (!text.empty() && !(text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0))
                text +=
                    text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0 ? "\r\n" : "\r\n\r\n";
            text += "[" + section + "]\r\n" + key + "=" + value;
            return;
        }
        Key k = findKey(start, end, key);
        if (k.found) {
            text.replace(k.valueStart, k.valueEnd - k.valueStart, value);
        } else if (k.nonEmpty) {
            text.insert(k.lastNonEmptyEnd, "\r\n" + key + "=" + value);
        } else {
            std::string line =
                (endsText ? "\r\n" : "") + key + "=" + value + (start < text.size() ? "\r\n" : "");
            text.insert(start, line);
        }
    }

    // The record lookup: records 1 to count of profile 1, by size and by name without letter case. A
    // record number whose section the file lacks is passed over (a missing section is no record).
    uint32_t findRecord(uint32_t count, const std::string& name, uint32_t size) const {
        for (uint32_t k = 1; k <= count && k <= 64; ++k) {
            std::string section = "F1-" + std::to_string(k);
            size_t start, end;
            bool endsText;
            if (!findSection(section, &start, &end, &endsText) || getNumber(section, "L") != size) continue;
            std::string stored = getValue(section, "N", "", 256);
            std::string wanted = name.substr(0, 255);
            if (compareNoCase1251(reinterpret_cast<const uint8_t*>(stored.data()), uint32_t(stored.size()),
                                  reinterpret_cast<const uint8_t*>(wanted.data()),
                                  uint32_t(wanted.size())) == 0)
                return k;
        }
        return 0;
    }
};

struct Random {
    uint32_t state;
    uint32_t next(uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    }
    template <typename T, size_t N> const T& pick(const T (&items)[N]) { return items[next(uint32_t(N))]; }
};

// Names and values the file's rules treat apart: prefixes of one another, brackets and "=" inside
// them, lone CR and LF (no line end), the record sections. Values hold no CR LF: the engine cuts a
// value there, so that a value never adds lines to the file.
const char* const kSections[] = {"H",     "P1",    "P",   "P10", "F1-1", "F1-2", "F1-3",
                                 "F1-10", "L10-1", "a]b", "[x",  "x\r",  "\ny",  "F1-1]"};
const char* const kKeys[] = {"N", "L", "P", "PN", "N=", "=", "[k", "x]", "k\r", "\nk", "SFN", "LL"};
const char* const kValues[] = {"",
                               "0",
                               "1",
                               "2",
                               "12",
                               "a.txt",
                               "A.TXT",
                               "\xCA\xED\xE8\xE3\xE0",
                               "\xEA\xED\xE8\xE3\xE0",
                               "x[F1-1]",
                               "a\rb",
                               "c\nd",
                               "\r",
                               "\n[P1]",
                               "=",
                               "]",
                               "4294967295",
                               "12345678901234567890",
                               "-5"};
const char* const kLines[] = {"",    "[P1]", "[F1-2]", "[F1-1", "N=b.txt", "L=2",
                              "P=9", "[H] ", "x",      "=",     "[a]b]"};

// A hand edit of the file between passes, as a user or another program may make one.
void editByHand(std::string& file, Random& r) {
    size_t at = file.empty() ? 0 : r.next(uint32_t(file.size() + 1));
    switch (r.next(6)) {
    case 0:  // a line of its own, at a line start
        while (at > 0 && !(at >= 2 && file[at - 2] == '\r' && file[at - 1] == '\n')) --at;
        file.insert(at, std::string(r.pick(kLines)) + "\r\n");
        break;
    case 1: {  // a line taken out
        size_t end = file.find("\r\n", at);
        file.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
        break;
    }
    case 2:  // one byte changed into one that matters
        if (at < file.size()) file[at] = "[]=\r\n x1"[r.next(8)];
        break;
    case 3:  // cut short
        file.resize(at);
        break;
    case 4:  // a section added at the end
        file +=
            std::string("\r\n\r\n[") + r.pick(kSections) + "]\r\n" + r.pick(kKeys) + "=" + r.pick(kValues);
        break;
    default:  // a record's size changed in place, keeping the file's length
        if (size_t l = file.find("L=", at);
            l != std::string::npos && l + 2 < file.size() && file[l + 2] >= '0' && file[l + 2] <= '9')
            file[l + 2] = char('0' + r.next(10));
        break;
    }
}

const std::string kStart[] = {
    "",
    "[H]\r\nN=Tevrano "
    "ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\nN=x\r\nSFN=3\r\n\r\n[F1-1]\r\nN=a.txt\r\nL=1\r\nP=5"
    "\r\n\r\n[F1-2]\r\nN=A.TXT\r\nL=2\r\nP=6\r\n\r\n[F1-3]\r\nN=\xCA\xED\xE8\xE3\xE0\r\nL=0\r\nP=7",
    "junk before\r\n[P1]\r\n\r\n\r\n[P1]\r\nN=second\r\n[F1-2]x\r\nN=y\r\n[F1-2]",
    "[F1-1]\r\n[F1-1]\r\nL=1\r\nN=a.txt\r\n\r\n",
};

TEST(SettingsModel, RandomPassesAgreeWithThePlainModel) {
    SettingsCache cache;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Random r{seed};
        MemoryFile file;
        const std::string& start = kStart[seed % 4];
        setMemoryFile(file, start.data(), uint32_t(start.size()));
        SettingsFileIo io = memoryFileIo(&file);
        std::string modelFile = start;
        for (int pass = 0; pass < 8; ++pass) {
            SettingsText text;
            loadSettingsText(text, io, r.next(2) ? kPassRoom : 0, &cache);
            Model m{modelFile};
            for (int step = 0; step < 60; ++step) {
                std::string why = "seed " + std::to_string(seed) + " pass " + std::to_string(pass) +
                                  " step " + std::to_string(step);
                const char* section = r.pick(kSections);
                const char* key = r.pick(kKeys);
                switch (r.next(5)) {
                case 0:
                case 1: {
                    const char* value = r.pick(kValues);
                    EXPECT_TRUE(setValue(text, section, key, value)) << why;
                    m.setValue(section, key, value);
                    break;
                }
                case 2: {
                    uint32_t capacity = 1 + r.next(24);
                    char out[32];
                    uint32_t n = getValue(text, section, key, "-", out, capacity);
                    std::string expected = m.getValue(section, key, "-", capacity);
                    EXPECT_EQ(std::string(out, n), expected) << why << " [" << section << "] " << key;
                    break;
                }
                case 3: EXPECT_EQ(getNumber(text, section, key), m.getNumber(section, key)) << why; break;
                default: {
                    const char* name = r.pick(kValues);
                    uint32_t size = r.next(3);
                    uint32_t count = r.next(5);
                    EXPECT_EQ(findDocumentRecord(text, 1, count, name, size), m.findRecord(count, name, size))
                        << why << " " << name << " " << size << " of " << count;
                    break;
                }
                }
                ASSERT_EQ(bytesOf(text), m.text) << why;
            }
            if (r.next(3) == 0) {
                releaseSettingsText(text);  // a load pass: the file keeps its bytes
            } else {
                ASSERT_TRUE(saveSettingsText(text));
                modelFile = m.text;
            }
            ASSERT_EQ(bytesOf(file), modelFile);
            if (r.next(2)) {
                editByHand(modelFile, r);
                setMemoryFile(file, modelFile.data(), uint32_t(modelFile.size()));
            }
        }
        releaseMemoryFile(file);
    }
    releaseSettingsCache(cache);
}

}  // namespace
