// The settings engine with its index of section headers against the same engine scanning the text
// from its start for every lookup (a text loaded without a cache): every pass and every lookup must
// give the same results and leave the same bytes, on files of many records, on damaged and
// hand-edited files, and under long random sequences of changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "settings/memory_file.h"
#include "settings/settings_keys.h"
#include "settings/settings_records.h"

#include "test_support.h"

namespace {

using Program = SettingsRecords;

// What a pass leaves in the program's records, as text, so that two runs compare at a glance.
std::string recordsOf(const Program& p) {
    std::ostringstream o;
    const ViewState& v = p.view;
    o << "top " << v.topLineOffset << " font " << v.logFont.height << ' ' << v.logFont.weight << ' '
      << v.logFont.faceName << " colours " << v.textColor << ' ' << v.backColor << " margins " << v.marginLeft
      << ' ' << v.marginTop << ' ' << v.marginRight << ' ' << v.marginBottom << " mode " << v.scrollMode
      << " speed " << v.speed;
    const DocumentState& d = p.document;
    o << " | format " << int(d.documentFormat) << " fixed " << d.formatFixed << " encoding "
      << d.documentEncoding << " chosen " << d.encodingChosen;
    const SettingsFields& f = p.fields;
    o << " | profile " << f.profileName << " version " << f.settingsVersion << ' ' << f.profileCount << ' '
      << f.profileNumber << " records " << f.recordCount << " speeds " << f.speedByMode[0] << ' '
      << f.speedByMode[1] << ' ' << f.speedByMode[2] << " maximized " << int(f.windowMaximized);
    o << " | recent " << p.recent.count;
    for (uint32_t i = 0; i < p.recent.count && i < kRecentSlots; ++i) o << " [" << p.recent.slots[i] << ']';
    const Placement& w = p.placement;
    o << " | window " << w.showCmd << ' ' << w.flags << ' ' << w.normalPosition.left << ' '
      << w.normalPosition.top;
    return o.str();
}

// The same file twice: one read with the index, one scanning (its passes get no cache).
struct TwoFiles {
    MemoryFile indexed, scanned;
    SettingsFileIo indexedIo = memoryFileIo(&indexed), scannedIo = memoryFileIo(&scanned);
    explicit TwoFiles(const std::string& bytes) {
        setMemoryFile(indexed, bytes.data(), uint32_t(bytes.size()));
        setMemoryFile(scanned, bytes.data(), uint32_t(bytes.size()));
    }
    ~TwoFiles() {
        releaseMemoryFile(indexed);
        releaseMemoryFile(scanned);
    }
};

// The passes run both ways on the two files.
struct TwoWays : TwoFiles {
    Program a, b;
    explicit TwoWays(const std::string& bytes) : TwoFiles(bytes) {
        for (Program* p : {&a, &b}) p->fields.fileShown = 1;
        b.scope.cache = nullptr;
    }
    // The work of one open: the outgoing document's record saved, the incoming one's looked up; first
    // the whole open one way, then the other, as the program runs its passes one after the other.
    void open(const std::string& outgoing, uint32_t outgoingSize, uint32_t position,
              const std::string& incoming, uint32_t incomingSize, const std::string& why) {
        for (Program* p : {&a, &b}) {
            snprintf(p->document.previousDocumentName, kPathSize, "%s", outgoing.c_str());
            p->document.fileSize = outgoingSize;
            p->view.topLineOffset = position;
            p->document.outgoingFormat = uint8_t(position % 4);
            bool saved = saveSettings(p == &a ? indexedIo : scannedIo, p->scope);
            EXPECT_TRUE(saved) << why;
            snprintf(p->document.documentName, kPathSize, "%s", incoming.c_str());
            p->document.fileSize = incomingSize;
            SettingsEffects effects;
            loadSettings(p == &a ? indexedIo : scannedIo, p->scope, &effects);
        }
        EXPECT_EQ(recordsOf(a), recordsOf(b)) << why;
        ASSERT_EQ(bytesOf(indexed), bytesOf(scanned)) << why << ": the saved files differ";
    }
};

std::string bookName(uint32_t k) { return "\xCA\xED\xE8\xE3\xE0 " + std::to_string(k) + ".fb2"; }
uint32_t bookSize(uint32_t k) { return 1000 + k * 7; }

// A file as the passes write it, with `records` records in order.
std::string manyRecords(uint32_t records) {
    std::string bytes =
        "[H]\r\nN=Tevrano "
        "ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\nN=\xD1\xF2\xE0\xED\xE4\xE0\xF0\xF2\xED\xFB\xE9\r\n"
        "FN=DejaVu "
        "Sans\r\nFH=12\r\nFTC=0\r\nFNC=16777215\r\nA=0\r\nSAP=20\r\nML=5\r\nMT=5\r\nMR=5\r\nMB=5\r\nSFN=" +
        std::to_string(records) + "\r\n\r\n[L10-1]\r\nPN=2\r\nP1=C:\\Books\\a.txt\r\nP2=C:\\Books\\b.txt";
    for (uint32_t k = 1; k <= records; ++k)
        bytes += "\r\n\r\n[F1-" + std::to_string(k) + "]\r\nN=" + bookName(k) +
                 "\r\nL=" + std::to_string(bookSize(k)) + "\r\nP=" + std::to_string(k * 100) +
                 "\r\nT=1\r\nC=" + std::to_string(k % 4);
    return bytes;
}

TEST(SettingsScale, PassesOnManyRecordsGiveTheSameResultsAndBytes) {
    for (uint32_t records : {10u, 1000u}) {
        TwoWays t(manyRecords(records));
        std::string why = std::to_string(records) + " records";
        t.open(bookName(records / 2), bookSize(records / 2), 77, bookName(records), bookSize(records),
               why + ", last");
        EXPECT_EQ(t.a.view.topLineOffset, records * 100) << why;
        t.open(bookName(records), bookSize(records), 4242, bookName(1), bookSize(1), why + ", first");
        EXPECT_EQ(t.a.view.topLineOffset, 100u) << why;
        // A new document makes a record at the end; one that was never opened has none.
        t.open("new.txt", 5, 9, "new.txt", 5, why + ", new record");
        EXPECT_EQ(t.a.fields.recordCount, records + 1) << why;
        EXPECT_EQ(t.a.view.topLineOffset, 9u) << why;
        t.open("new.txt", 5, 10, "never.txt", 6, why + ", no record");
        EXPECT_EQ(t.a.view.topLineOffset, 0u) << why;
        // Same name, other size: another document.
        t.open(bookName(3), bookSize(3), 1, bookName(3), bookSize(3) + 1, why + ", other size");
        EXPECT_FALSE(t.a.document.formatFixed) << why;
    }
}

// Between passes another program may change the file; bytes of the same length are the trap for what
// a pass keeps from the one before. Each edit goes into both files, and the lookup after it must see
// the file as it is now.
TEST(SettingsScale, AFileChangedBetweenPassesIsReadAfresh) {
    std::string bytes = manyRecords(50);
    TwoWays t(bytes);
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string now = bytesOf(t.indexed);
        size_t at = now.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        now.replace(at, from.size(), to);
        setMemoryFile(t.indexed, now.data(), uint32_t(now.size()));
        setMemoryFile(t.scanned, now.data(), uint32_t(now.size()));
    };
    t.open(bookName(2), bookSize(2), 5, bookName(7), bookSize(7), "before the edits");
    EXPECT_EQ(t.a.view.topLineOffset, 700u);
    t.open(bookName(7), bookSize(7), 6, bookName(8), bookSize(8), "again, from what was kept");
    EXPECT_EQ(t.a.view.topLineOffset, 800u);

    // Record 9 now has another size of the same length: found by the new one only.
    edit("L=" + std::to_string(bookSize(9)), "L=" + std::to_string(bookSize(9) - 1));
    t.open(bookName(8), bookSize(8), 7, bookName(9), bookSize(9) - 1, "size edited");
    EXPECT_EQ(t.a.view.topLineOffset, 900u);
    t.open(bookName(9), bookSize(9) - 1, 8, bookName(9), bookSize(9), "old size");
    EXPECT_EQ(t.a.view.topLineOffset, 0u);

    // Record 12's header renamed to an earlier number: the record is gone, and the first 11 wins.
    edit("[F1-12]", "[F1-11]");
    t.open(bookName(3), bookSize(3), 9, bookName(12), bookSize(12), "header edited");
    EXPECT_EQ(t.a.view.topLineOffset, 0u);
    t.open(bookName(3), bookSize(3), 9, bookName(11), bookSize(11), "the first of two headers");
    EXPECT_EQ(t.a.view.topLineOffset, 1100u);

    // Two records trade sizes.
    edit("L=" + std::to_string(bookSize(20)), "L=" + std::to_string(bookSize(21)));
    edit("N=" + bookName(21) + "\r\nL=" + std::to_string(bookSize(21)),
         "N=" + bookName(21) + "\r\nL=" + std::to_string(bookSize(20)));
    t.open(bookName(3), bookSize(3), 10, bookName(21), bookSize(20), "sizes traded");
    EXPECT_EQ(t.a.view.topLineOffset, 2100u);
    t.open(bookName(3), bookSize(3), 10, bookName(21), bookSize(21), "the old size of 21");
    EXPECT_EQ(t.a.view.topLineOffset, 0u);

    // Gone, then back as it was at first.
    releaseMemoryFile(t.indexed);
    releaseMemoryFile(t.scanned);
    t.open(bookName(3), bookSize(3), 11, bookName(3), bookSize(3), "file deleted");
    setMemoryFile(t.indexed, bytes.data(), uint32_t(bytes.size()));
    setMemoryFile(t.scanned, bytes.data(), uint32_t(bytes.size()));
    t.open(bookName(5), bookSize(5), 12, bookName(6), bookSize(6), "file back");
    EXPECT_EQ(t.a.view.topLineOffset, 600u);
}

// Files no pass would write: records out of order, repeated and missing numbers, sections repeated,
// lines that look like headers but are none, CR or LF alone inside values, LF-only lines, a header at
// the very end, record numbers with leading zeros and beyond the count.
const char* const kOddFiles[] = {
    "[H]\r\nCP=1\r\n\r\n[P1]\r\nSFN=6\r\n\r\n[F1-5]\r\nN=a.txt\r\nL=10\r\nP=55\r\n\r\n[F1-2]\r\nN=A.TXT\r\nL="
    "10\r\nP=22"
    "\r\n\r\n[F1-5]\r\nN=b.txt\r\nL=20\r\nP=5\r\n\r\n[F1-02]\r\nN=c.txt\r\nL=30\r\nP=2\r\n\r\n[F1-7]\r\nN=d."
    "txt\r\nL=40",
    "[H]\r\nCP=1\r\n[P1]\r\nSFN=3\r\n[F1-1]x\r\nN=a.txt\r\nL=10\r\n[F1-1]\r\nN=a.txt\r\nL=10\r\nP=1\r\n[F1-3]"
    "\r\n"
    "N=b.txt\r\nL=20\r\nP=3\r\n[P1]\r\nSFN=9\r\n[F1-2]",
    "[H]\r\nCP=1\r\n\r\n[P1]\r\nSFN=2\r\nFN=a\rb\nc\r\n\r\n[F1-1]\r\nN=x[F1-2]\r\nL=1\r\nP=1\r\n[F1-2]\n\r\n"
    "[F1-2]\r\nN=y\r\nL=2\r\nP=2\r\n\r\n[F1-1]\r\nN=z\r\nL=1\r\nP=9",
    "\r\n[P1]\r\n\r\n\r\n[F1-1]\r\n\r\n[F1-1]\r\nN=a.txt\r\nL=10\r\n[\r\n[]\r\n[F1-2\r\nL=10\r\n[F1-2]\r\nN="
    "a.txt\r\nL=10",
    "[H]\nCP=1\n[P1]\nSFN=1\n[F1-1]\nN=a.txt\nL=10\r\n[P1]\r\nSFN=1\r\n[F1-1]\r\nN=a.txt\r\nL=10\r\nP=3\r\n["
    "L10-1]\r\nPN=1",
    "",
};

TEST(SettingsScale, PassesOnOddFilesGiveTheSameResultsAndBytes) {
    std::vector<std::string> files(std::begin(kOddFiles), std::end(kOddFiles));
    for (const char* name : {"first_shutdown.ini", "sibling_import.ini"}) {
        std::string bytes = readFile(settingsFixture(name));
        ASSERT_FALSE(bytes.empty()) << name;
        files.push_back(bytes);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        TwoWays t(files[i]);
        std::string why = "file " + std::to_string(i);
        t.open("a.txt", 10, 11, "a.txt", 10, why + ", a");
        t.open("b.txt", 20, 12, "A.TXT", 10, why + ", A");
        t.open("c.txt", 30, 13, "d.txt", 40, why + ", d");
        t.open("z", 1, 14, "y", 2, why + ", y");
        t.open("new.txt", 3, 15, "b.txt", 20, why + ", b");
    }
}

// What a lookup worked out stays good only while its text stays as it was.
TEST(SettingsScale, ALookupSeesTheChangesMadeToItsText) {
    MemoryFile file;
    setMemoryFile(file, kOddFiles[0], uint32_t(strlen(kOddFiles[0])));
    SettingsFileIo io = memoryFileIo(&file);
    SettingsCache cache;
    SettingsText text;
    loadSettingsText(text, io, 0, &cache);
    EXPECT_EQ(findDocumentRecord(text, 1, 6, "a.txt", 10), 2u);
    setValue(text, "F1-2", "L", "11");
    EXPECT_EQ(findDocumentRecord(text, 1, 6, "a.txt", 10), 5u);
    EXPECT_EQ(findDocumentRecord(text, 1, 6, "A.txt", 11), 2u);
    setValue(text, "F1-1", "N", "a.txt");
    setValue(text, "F1-1", "L", "10");
    EXPECT_EQ(findDocumentRecord(text, 1, 6, "a.txt", 10), 1u);
    setValue(text, "F1-1", "N", "b.txt");
    EXPECT_EQ(findDocumentRecord(text, 1, 6, "a.txt", 10), 5u);
    releaseSettingsText(text);
    releaseSettingsCache(cache);
    releaseMemoryFile(file);
}

// The two files read into texts, one with the index and one scanning.
struct TwoTexts : TwoFiles {
    SettingsCache cache;
    SettingsText a, b;
    explicit TwoTexts(const std::string& bytes) : TwoFiles(bytes) {
        loadSettingsText(a, indexedIo, 0, &cache);
        loadSettingsText(b, scannedIo, 0, nullptr);
    }
    ~TwoTexts() {
        releaseSettingsText(a);
        releaseSettingsText(b);
        releaseSettingsCache(cache);
    }
};

// Once deep lookups have hashed the index, key lines added at the end of the text leave it behind
// them; a section appended after that must still be found, or every key would make a section of its
// own (a file of many "[" lines without the profile section once grew a new "[P0]" for each key).
TEST(SettingsScale, ASectionAppendedAfterKeysAtTheEndIsFound) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes += "[\r\n";
    bytes += "[";
    TwoTexts two(bytes);
    for (SettingsText* t : {&two.a, &two.b}) {
        char value[8];
        for (int i = 0; i < 8; ++i) getValue(*t, "P0", "N", "", value, sizeof value);
        for (const char* section : {"H", "P0"})
            for (const char* key : {"N", "V", "PN"}) setValue(*t, section, key, "1");
    }
    std::string indexed = bytesOf(two.a);
    EXPECT_EQ(indexed, bytesOf(two.b));
    EXPECT_EQ(indexed.find("[P0]"), indexed.rfind("[P0]"));
}

// Random lookups and changes on odd texts: names and values with "[", "]", CR and LF alone or
// together, keys that open with "[", sections that come again. After every step both texts hold the
// same bytes and every lookup answers the same.
struct Random {
    uint32_t state;
    uint32_t next(uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    }
};

TEST(SettingsScale, RandomChangesKeepBothWaysEqual) {
    const char* const sections[] = {"H", "P1", "F1-1", "F1-2", "F1-50", "a]b", "[x", "L10-1", "F1-3"};
    const char* const keys[] = {"N", "L", "P", "PN", "[k", "N=", "x]", "SFN"};
    const char* const values[] = {"",
                                  "1",
                                  "a.txt",
                                  "x[F1-1]",
                                  "a\rb",
                                  "c\nd",
                                  "e\r\n[F1-2]\r\nL=1",
                                  "]",
                                  "\r",
                                  "[P1]",
                                  "12345678901234567890"};
    const std::string start[] = {manyRecords(60), kOddFiles[0], kOddFiles[1], kOddFiles[2], kOddFiles[3], ""};
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        Random r{seed};
        TwoTexts two(start[seed % 6]);
        SettingsText &a = two.a, &b = two.b;
        for (int step = 0; step < 300; ++step) {
            const char* section = sections[r.next(9)];
            const char* key = keys[r.next(8)];
            std::string why = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            switch (r.next(4)) {
            case 0: {
                const char* value = values[r.next(11)];
                EXPECT_EQ(setValue(a, section, key, value), setValue(b, section, key, value)) << why;
                break;
            }
            case 1: {
                char va[64], vb[64];
                EXPECT_EQ(getValue(a, section, key, "-", va, sizeof va),
                          getValue(b, section, key, "-", vb, sizeof vb))
                    << why;
                EXPECT_STREQ(va, vb) << why << " " << section << " " << key;
                break;
            }
            case 2: {
                // Names and sizes the odd files hold, and few counts, so that lookups find records
                // and come back to a count the lookup before them had.
                const char* const names[] = {"a.txt", "y", "z", "1"};
                const uint32_t sizes[] = {0, 1, 2, 10};
                const uint32_t counts[] = {0, 2, 6, 19};
                const char* name = names[r.next(4)];
                uint32_t size = sizes[r.next(4)];
                uint32_t count = counts[r.next(4)];
                EXPECT_EQ(findDocumentRecord(a, 1, count, name, size),
                          findDocumentRecord(b, 1, count, name, size))
                    << why;
                break;
            }
            default: EXPECT_EQ(countSectionStarts(a), countSectionStarts(b)) << why; break;
            }
            ASSERT_EQ(bytesOf(a), bytesOf(b)) << why;
        }
    }
}

}  // namespace
