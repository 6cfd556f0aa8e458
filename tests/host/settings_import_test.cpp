#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/memory_file.h"
#include "settings/settings_records.h"
#include "settings/sibling_import.h"
#include "view/layout.h"

#include "test_support.h"

namespace {

// Builds brenvikor.cfg files field by field, little-endian, as the sibling program lays them out.
struct CfgWriter {
    std::string bytes;
    void u8(uint8_t v) { bytes.push_back(char(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
    }
    void raw(const std::string& s) { bytes += s; }
};

struct CfgDocument {
    std::string name;
    uint32_t position, size, extraCount;
};

struct Cfg {
    int32_t height = -24, weight = 700;
    std::string face = "Arial";
    uint32_t textColor = 0x00203040, backColor = 0x00F0E0D0;
    uint8_t mode = 1, speeds[3] = {15, 30, 45};
    uint32_t options = 9;
    int32_t window[4] = {-1280, 100, -200, 900};
    std::vector<CfgDocument> documents;
    std::vector<std::string> recent;
    bool writeRecentCount = true;
};

// Offsets where each document entry and each recent entry ends, for the truncation test.
struct CfgLayout {
    std::vector<size_t> documentEnds, recentEnds;
    size_t recentCountEnd = 0;
};

std::string buildCfg(const Cfg& c, CfgLayout* layout = nullptr) {
    CfgWriter w;
    for (int i = 0; i < 45; ++i) w.u8(uint8_t(0xA0 + i));  // the sibling's own header data
    w.u32(uint32_t(c.height));
    w.u32(0);
    w.u32(0);
    w.u32(0);
    w.u32(uint32_t(c.weight));
    for (uint8_t b : {0, 0, 0, 204, 3, 2, 1, 34}) w.u8(b);
    std::string face = c.face;
    face.resize(32, '\0');
    w.raw(face);
    w.u32(c.textColor);
    w.u32(c.backColor);
    w.u8(c.mode);
    for (uint8_t s : c.speeds) w.u8(s);
    w.u32(c.options);
    w.u32(0xDEADBEEF);  // not read
    for (int32_t v : c.window) w.u32(uint32_t(v));
    for (int i = 0; i < 48; ++i) w.u8(0xEE);  // not read
    EXPECT_EQ(w.bytes.size(), size_t(kSiblingHeaderSize));

    w.u32(uint32_t(c.documents.size()));
    for (const CfgDocument& d : c.documents) {
        w.u32(12 + uint32_t(d.name.size()));
        w.u32(d.position);
        w.u32(d.size);
        w.raw(d.name);
        w.u32(d.extraCount);
        for (uint32_t i = 0; i < d.extraCount + 1; ++i) w.u32(0x11111111 * (i + 1));
        if (layout) layout->documentEnds.push_back(w.bytes.size());
    }
    if (c.writeRecentCount) {
        w.u32(uint32_t(c.recent.size()));
        if (layout) layout->recentCountEnd = w.bytes.size();
        for (const std::string& path : c.recent) {
            w.u32(4 + uint32_t(path.size()));
            w.raw(path);
            if (layout) layout->recentEnds.push_back(w.bytes.size());
        }
    }
    return w.bytes;
}

// The sample: three documents of which two share a name in other letter case and their size, and
// twelve recent paths, one of them longer than a slot.
Cfg sampleCfg() {
    Cfg c;
    c.documents = {{"Book.txt", 1234, 1000, 2},
                   {"\xD0\xE0\xF1\xF1\xEA\xE0\xE7.txt", 55, 2048, 0},
                   {"BOOK.TXT", 777, 1000, 1}};
    for (int i = 1; i <= 12; ++i) c.recent.push_back("C:\\Books\\" + std::to_string(i) + ".txt");
    c.recent[1] = "D:\\" + std::string(320, 'L') + ".txt";
    return c;
}

struct Program : SettingsRecords {
    Program() {
        setDefaultFont(view.logFont);
        placement.showCmd = kShowNormal;
        placement.normalPosition = {50, 60, 850, 660};  // where the system put the window
    }
};

struct Files {
    MemoryFile sibling, own;
    SettingsFileIo siblingIo = memoryFileIo(&sibling), ownIo = memoryFileIo(&own);
    explicit Files(const std::string& cfg) { setMemoryFile(sibling, cfg.data(), uint32_t(cfg.size())); }
    ~Files() {
        releaseMemoryFile(sibling);
        releaseMemoryFile(own);
    }
    std::string ownText() const { return bytesOf(own); }
    std::string get(const char* section, const char* key) const { return settingsValue(ownIo, section, key); }
};

TEST(SiblingImport, CraftedFileGivesTheExactSettingsFile) {
    const std::string cfg = buildCfg(sampleCfg());
    expectGolden(cfg, "brenvikor.cfg");  // the same file for the program's own end-to-end runs
    Files files(cfg);
    Program p;
    SettingsEffects effects;
    ASSERT_TRUE(importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects));
    expectGolden(files.ownText(), "sibling_import.ini");

    EXPECT_EQ(p.view.logFont.height, -24);  // a pixel height, taken unchanged
    EXPECT_EQ(p.view.logFont.weight, 700);
    EXPECT_EQ(p.view.logFont.pitchAndFamily, 34);
    EXPECT_STREQ(p.view.logFont.faceName, "Arial");
    EXPECT_EQ(files.get("P1", "FH"), "18");
    EXPECT_EQ(p.view.textColor, 0x00203040u);
    EXPECT_EQ(p.view.backColor, 0x00F0E0D0u);
    EXPECT_EQ(p.view.scrollMode, uint32_t(HalfScreen));
    EXPECT_EQ(p.view.speed, 30u);
    EXPECT_TRUE(effects.wideSpeedRange);
    EXPECT_EQ(effects.trackbarPosition, 30u);
    EXPECT_EQ(p.options.autoOpenLastFile, 1);
    EXPECT_EQ(p.options.smoothNewLine, 0);
    EXPECT_EQ(p.options.instantHalfShift, 0);
    EXPECT_EQ(p.fields.windowMaximized, 1);
    EXPECT_TRUE(effects.applyPlacement);
    EXPECT_EQ(p.placement.showCmd, kShowMaximized);
    EXPECT_EQ(p.placement.flags, kRestoreToMaximized);
    EXPECT_EQ(p.placement.normalPosition.left, -1280);
    EXPECT_EQ(files.get("P1", "WL"), "4294966016");
    EXPECT_EQ(files.get("P1", "MW"), "1");
    EXPECT_EQ(files.get("P1", "ML"), "5");
    EXPECT_EQ(files.get("P1", "CS"), "0");
    EXPECT_EQ(files.get("P1", "AST"), "0");

    ASSERT_EQ(p.recent.count, 10u);
    EXPECT_STREQ(p.recent.slots[0], "C:\\Books\\1.txt");
    EXPECT_EQ(std::string(p.recent.slots[1]), ("D:\\" + std::string(320, 'L')).substr(0, 299));
    EXPECT_STREQ(p.recent.slots[9], "C:\\Books\\10.txt");
    EXPECT_EQ(files.get("L10-1", "PN"), "10");

    // The two entries of one document make one record, holding the later position.
    EXPECT_EQ(files.get("P1", "SFN"), "2");
    EXPECT_EQ(files.get("F1-1", "N"), "Book.txt");
    EXPECT_EQ(files.get("F1-1", "P"), "777");
    EXPECT_EQ(files.get("F1-1", "T"), "0");
    EXPECT_EQ(files.get("F1-1", "C"), "4294967295");
    EXPECT_EQ(files.get("F1-2", "L"), "2048");
    EXPECT_EQ(files.get("F1-3", "N"), "<none>");

    // Afterwards the program shows the banner, with no document.
    EXPECT_EQ(p.document.previousDocumentName[0], 0);
    EXPECT_EQ(p.view.topLineOffset, 0u);
    EXPECT_EQ(p.document.fileSize, 0u);
    EXPECT_EQ(p.fields.fileShown, 0);
    EXPECT_EQ(p.document.documentEncoding, EncodingNone);
    EXPECT_EQ(files.sibling.saves, 0u);  // the sibling file is never written
}

TEST(SiblingImport, NoDocumentsAndNoRecentList) {
    Cfg c = sampleCfg();
    c.documents.clear();
    c.recent.clear();
    c.writeRecentCount = false;
    c.options = 0xFFFFFFF6;  // bits 0 and 3 clear, the ignored bits set
    Files files(buildCfg(c));
    Program p;
    SettingsEffects effects;
    ASSERT_TRUE(importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects));
    EXPECT_EQ(files.get("P1", "SFN"), "<none>");
    EXPECT_EQ(files.ownText().find("[L10-1]"), std::string::npos);
    EXPECT_EQ(files.get("P1", "AO"), "0");
    EXPECT_EQ(files.get("P1", "SS"), "1");
    EXPECT_EQ(files.get("P1", "MS"), "1");
    EXPECT_EQ(files.get("P1", "MW"), "0");
    EXPECT_EQ(p.placement.showCmd, kShowNormal);
}

// Every prefix of a valid file: a short header imports nothing; otherwise what lies wholly inside the
// prefix is kept and nothing outside it is read (the memory file's block is exactly the prefix).
TEST(SiblingImport, TruncatedAtEveryOffset) {
    CfgLayout layout;
    const std::string cfg = buildCfg(sampleCfg(), &layout);
    for (size_t n = 0; n < cfg.size(); ++n) {
        Files files(cfg.substr(0, n));
        Program p;
        SettingsEffects effects;
        bool imported = importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects);
        if (n < kSiblingHeaderSize) {
            EXPECT_FALSE(imported) << n;
            EXPECT_FALSE(files.own.exists) << n;
            EXPECT_EQ(p.view.backColor, kWhite) << n;
            continue;
        }
        ASSERT_TRUE(imported) << n;
        ASSERT_TRUE(files.own.exists) << n;
        EXPECT_EQ(p.view.backColor, 0x00F0E0D0u) << n;
        size_t whole = 0;
        while (whole < layout.documentEnds.size() && layout.documentEnds[whole] <= n) ++whole;
        const char* records = whole == 0 ? "<none>" : whole == 1 ? "1" : "2";
        EXPECT_EQ(files.get("P1", "SFN"), records) << n;
        EXPECT_EQ(files.get("F1-1", "P"), whole == 0 ? "<none>" : whole < 3 ? "1234" : "777") << n;
        uint32_t recent = 0;
        if (whole == 3 && n >= layout.recentCountEnd)
            while (recent < 10 && layout.recentEnds[recent] <= n) ++recent;
        EXPECT_EQ(p.recent.count, recent) << n;
    }
}

TEST(SiblingImport, HostileCountsAndLengths) {
    const std::string header = buildCfg(Cfg{}).substr(0, kSiblingHeaderSize);
    auto le = [](uint32_t v) {
        CfgWriter w;
        w.u32(v);
        return w.bytes;
    };
    const std::string okEntry = le(12 + 5) + le(9) + le(100) + "a.txt" + le(0) + le(0);
    struct Case {
        const char* name;
        std::string tail;
        const char* records;
        uint32_t recent;
    };
    const Case cases[] = {
        {"document count in the billions", le(0xFFFFFFFF) + okEntry, "1", 0},
        {"extra count in the billions", le(1) + le(17) + le(9) + le(100) + "a.txt" + le(0xFFFFFFFF) + le(0),
         "<none>", 0},
        {"first part past the end", le(2) + okEntry + le(0xFFFFFFF0) + le(1) + le(2), "1", 0},
        {"first part shorter than its fields", le(1) + le(3) + le(9) + le(100) + le(0) + le(0), "<none>", 0},
        {"empty name and size 0", le(1) + le(12) + le(0) + le(0) + le(0) + le(0), "1", 0},
        {"recent count in the billions",
         le(1) + okEntry + le(0xFFFFFFFF) + le(4 + 3) + "x:\\" + le(4 + 1) + "y", "1", 2},
        {"recent length past the end", le(1) + okEntry + le(2) + le(4 + 3) + "x:\\" + le(0xFFFFFFFF) + "y",
         "1", 1},
        {"recent length shorter than its field", le(1) + okEntry + le(1) + le(2) + "zz", "1", 0},
        {"document count alone", le(0), "<none>", 0},
        {"document count cut", std::string("\x01\x00", 2), "<none>", 0},
    };
    for (const Case& c : cases) {
        Files files(header + c.tail);
        Program p;
        SettingsEffects effects;
        ASSERT_TRUE(importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects)) << c.name;
        EXPECT_EQ(files.get("P1", "SFN"), c.records) << c.name;
        EXPECT_EQ(p.recent.count, c.recent) << c.name;
    }

    // Nothing to read at all: the import does nothing.
    for (bool missing : {false, true}) {
        Files files("");
        if (missing) releaseMemoryFile(files.sibling);
        Program p;
        SettingsEffects effects;
        EXPECT_FALSE(importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects));
        EXPECT_FALSE(files.own.exists);
        EXPECT_FALSE(effects.applyPlacement);
    }
}

// Values out of range in the header are brought into range as the load pass brings them: the mode
// above Wave, a font of a billion pixels, an empty window rectangle (which keeps the window's own).
TEST(SiblingImport, DamagedHeaderValuesAreBroughtIntoRange) {
    Cfg c = sampleCfg();
    c.mode = 9;
    c.height = -1000000000;
    for (int32_t& v : c.window) v = 0;
    Files files(buildCfg(c));
    Program p;
    SettingsEffects effects;
    ASSERT_TRUE(importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects));
    EXPECT_EQ(p.view.scrollMode, uint32_t(Wave));
    EXPECT_EQ(p.view.speed, 45u);
    EXPECT_EQ(files.get("P1", "A"), "2");
    EXPECT_EQ(p.view.logFont.height, -1333);
    EXPECT_EQ(files.get("P1", "FH"), "1000");
    EXPECT_EQ(p.placement.normalPosition.left, 50);
    EXPECT_EQ(files.get("P1", "WR"), "850");
}

// The sibling program's window and font are 96-dpi sizes: at 144 dpi they are taken half as large
// again, and the settings file written from them has the sibling's own values.
TEST(SiblingImport, WindowAndFontAreTakenAs96DpiSizes) {
    Files files(buildCfg(sampleCfg()));
    Program p;
    p.scope.pixelsPerInch = 144;
    SettingsEffects effects;
    ASSERT_TRUE(importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects));
    EXPECT_EQ(p.view.logFont.height, -36);
    EXPECT_EQ(p.placement.normalPosition.left, -1920);
    EXPECT_EQ(files.get("P1", "FH"), "18");
    EXPECT_EQ(files.get("P1", "WL"), "4294966016");
}

// The window keys hold the placement as the caller applied it between the two halves (the system
// may move a window that would lie off every monitor), not the rectangle the sibling file gave.
TEST(SiblingImport, WindowKeysHoldThePlacementAsApplied) {
    Files files(buildCfg(sampleCfg()));
    Program p;
    SettingsEffects effects;
    SiblingImport held;
    ASSERT_TRUE(readSiblingSettings(files.siblingIo, p.scope, &effects, &held));
    EXPECT_FALSE(files.own.exists) << "nothing is written before the placement is applied";
    EXPECT_EQ(p.placement.normalPosition.left, -1280);
    p.placement.normalPosition = {0, 100, 1080, 900};
    p.placement.showCmd = kShowNormal;
    ASSERT_TRUE(writeImportedSettings(held, files.ownIo, p.scope));
    EXPECT_EQ(files.get("P1", "WL"), "0");
    EXPECT_EQ(files.get("P1", "WR"), "1080");
    EXPECT_EQ(files.get("P1", "MW"), "0");
    EXPECT_EQ(files.get("F1-1", "P"), "777");
}

// A settings file of the program's own that has contents, or cannot be read, is never replaced by an
// import; an empty one holds nothing and is.
TEST(SiblingImport, AnOwnFileWithContentsIsNeverReplaced) {
    const std::string mine = "[H]\r\nN=Tevrano ini\r\nCP=1\r\n\r\n[P1]\r\nML=17";
    struct Case {
        const char* name;
        std::string own;
        bool locked, written;
    };
    const Case cases[] = {
        {"with settings", mine, false, false}, {"locked", mine, true, false}, {"empty", "", false, true}};
    for (const Case& c : cases) {
        Files files(buildCfg(sampleCfg()));
        setMemoryFile(files.own, c.own.data(), uint32_t(c.own.size()));
        files.own.openFails = c.locked;
        Program p;
        SettingsEffects effects;
        ASSERT_TRUE(importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects)) << c.name;
        EXPECT_EQ(files.own.saves, c.written ? 1u : 0u) << c.name;
        files.own.openFails = false;
        if (c.written) {
            EXPECT_EQ(files.get("F1-1", "P"), "777") << c.name;
        } else {
            EXPECT_EQ(files.ownText(), c.own) << c.name;
        }
    }
}

// The import's records against the record update run once per entry, as the import was first
// written (each entry looked up among all the records before it): the same bytes, over entries of
// one size whose names repeat in other letter case, differ only past 255 characters or after a CR LF
// (a value is cut there), hold a zero byte, are empty, or share a name with another size.
TEST(SiblingImport, RecordsAsTheRecordUpdateMakesThem) {
    Cfg c = sampleCfg();
    c.documents.clear();
    const std::string longName(300, 'x');
    for (uint32_t i = 0; i < 1500; ++i) {
        std::string name = "Book " + std::to_string(i % 400) + ".txt";
        if (i % 3 == 1) name = "BOOK " + std::to_string(i % 400) + ".TXT";
        if (i % 97 == 0) name = longName + std::to_string(i);
        if (i % 89 == 0) name = "cut\r\nhere " + std::to_string(i % 5);
        if (i % 83 == 0) name = "cut";
        if (i % 79 == 0) name = std::string("zero\0byte", 9) + std::to_string(i % 3);
        if (i % 71 == 0) name = "";
        if (i % 61 == 0) name = "\xCA\xED\xE8\xE3\xE0 " + std::to_string(i % 2);
        if (i % 59 == 0) name = "\xEA\xcd\xc8\xc3\xc0 " + std::to_string(i % 2);
        c.documents.push_back({name, i * 10, i % 200 == 0 ? 7u : 1000u, i % 4});
    }
    const std::string cfg = buildCfg(c);
    Files files(cfg);
    Program p;
    SettingsEffects effects;
    ASSERT_TRUE(importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects));

    Files expected(cfg);
    Program q;
    SiblingImport held;
    ASSERT_TRUE(readSiblingSettings(expected.siblingIo, q.scope, &effects, &held));
    setStandardProfileName(q.fields);
    SettingsText text;
    loadSettingsText(text, expected.ownIo, 0, q.scope.cache);
    writeGeneralSettings(text, q.scope);
    SiblingCursor cursor = startSiblingDocuments(held.file.bytes, held.file.length);
    SiblingDocument entry;
    while (nextSiblingDocument(cursor, &entry)) {
        q.view.topLineOffset = entry.readingPosition;
        q.document.fileSize = entry.fileSize;
        q.document.documentEncoding = EncodingNone;
        uint32_t n = entry.nameLength < 255 ? entry.nameLength : 255;
        memcpy(q.document.previousDocumentName, entry.name, n);
        q.document.previousDocumentName[n] = 0;
        q.fields.fileShown = 1;
        updateDocumentRecord(text, q.scope);
    }
    releaseSettingsText(held.file);
    saveSettingsText(text);
    EXPECT_EQ(files.ownText(), expected.ownText());
    EXPECT_EQ(files.get("P1", "SFN"), expected.get("P1", "SFN"));
    EXPECT_GT(atoi(files.get("P1", "SFN").c_str()), 400);
}

// Many entries of one size, every name its own: the import makes one record each, in one pass over
// them (looking each up among all the records before it, 100,000 entries took hours).
TEST(SiblingImport, ManyEntriesOfOneSizeDoNotHang) {
    Cfg c = sampleCfg();
    c.documents.clear();
    const uint32_t kEntries = 100000;
    for (uint32_t i = 0; i < kEntries; ++i)
        c.documents.push_back({"Document number " + std::to_string(i) + ".txt", i, 4096, 0});
    c.documents.push_back({"DOCUMENT NUMBER 5.TXT", 99, 4096, 0});
    Files files(buildCfg(c));
    Program p;
    SettingsEffects effects;
    ASSERT_TRUE(importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects));
    EXPECT_EQ(files.get("P1", "SFN"), std::to_string(kEntries));
    EXPECT_EQ(files.get("F1-6", "P"), "99");
    EXPECT_EQ(files.get("F1-100000", "N"), "Document number 99999.txt");
}

}  // namespace

namespace {

TEST(SiblingImport, BookmarksAreNeitherWrittenNorRead) {
    // Bookmarks held when the import runs (as a shown document's would be) go into none of the records
    // it writes, and the import reads none into them.
    Files files(buildCfg(sampleCfg()));
    Program p;
    addBookmark(p.bookmarks, 123, "kept");
    SettingsEffects effects;
    ASSERT_TRUE(importSiblingSettings(files.siblingIo, files.ownIo, p.scope, &effects));
    EXPECT_EQ(files.ownText().find("BK"), std::string::npos);
    EXPECT_EQ(p.bookmarks.count, 1u);
    EXPECT_EQ(p.bookmarks.items[0].offset, 123u);
}

}  // namespace
