/*
 * Checks that bookmarks survive a trip through the settings file and that the in-memory list keeps
 * its limits. A test fills one set of records, saves it into a settings file held in memory, then
 * loads that file into fresh records, so what it sees there can only have come through the file.
 * The list is ordered by position, while the BK number of a bookmark is its own and stays with it
 * across saves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/bookmarks.h"
#include "settings/memory_file.h"
#include "settings/settings_keys.h"
#include "settings/settings_records.h"

#include "test_support.h"

namespace {

struct File {
    MemoryFile memory;
    // Reads and writes through this go to the memory member above, which is why tests can edit the
    // bytes there between a save and a load. The member order matters: memory has to exist first.
    SettingsFileIo io = memoryFileIo(&memory);
    File() = default;
    ~File() { releaseMemoryFile(memory); }
    std::string get(const char* section, const char* key) const { return settingsValue(io, section, key); }
};

// A save pass that leaves the document "book.fb2" of 1000 bytes, shown.
void leave(SettingsRecords& p, File& file) {
    p.fields.fileShown = 1;
    std::strcpy(p.document.previousDocumentName, "book.fb2");
    p.document.fileSize = 1000;
    ASSERT_TRUE(saveSettings(file.io, p.scope));
}

// A load pass that opens it.
void open(SettingsRecords& p, File& file) {
    std::strcpy(p.document.documentName, "book.fb2");
    p.document.fileSize = 1000;
    SettingsEffects effects;
    ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
}

TEST(Bookmarks, KeptInTheDocumentsRecord) {
    File file;
    SettingsRecords a;
    EXPECT_EQ(addBookmark(a.bookmarks, 500, "\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 2"), 0);  // "Глава 2"
    EXPECT_EQ(addBookmark(a.bookmarks, 20, "Start"), 0);  // kept in order of position
    // The line break is dropped from the name, since a key's value has to fit on one line of the
    // file.
    EXPECT_EQ(addBookmark(a.bookmarks, 9000, "line\r\nbreak"), 2);
    leave(a, file);
    EXPECT_EQ(file.get("F1-1", "BK1"), "500,\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 2");
    EXPECT_EQ(file.get("F1-1", "BK2"), "20,Start");
    EXPECT_EQ(file.get("F1-1", "BK3"), "9000,linebreak");

    SettingsRecords b;
    open(b, file);
    ASSERT_EQ(b.bookmarks.count, 3u);
    EXPECT_EQ(b.bookmarks.items[0].offset, 20u);
    EXPECT_STREQ(b.bookmarks.items[1].name, "\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 2");
    EXPECT_EQ(b.bookmarks.items[2].offset, 9000u);

    // Renamed and deleted: only those keys change; the deleted one's key is freed and taken again.
    ASSERT_TRUE(renameBookmark(b.bookmarks, 0, "Opening"));
    // Index 1 is the bookmark at 500, which holds BK1, because the one at 20 sorts before it.
    ASSERT_TRUE(deleteBookmark(b.bookmarks, 1));
    leave(b, file);
    EXPECT_EQ(file.get("F1-1", "BK2"), "20,Opening");
    EXPECT_EQ(file.get("F1-1", "BK1"), "");
    SettingsRecords c;
    open(c, file);
    ASSERT_EQ(c.bookmarks.count, 2u);
    // 700 falls between 20 and 9000, so the index is 1; the key is also 1, but only because BK1
    // was freed.
    EXPECT_EQ(addBookmark(c.bookmarks, 700, "again"), 1);
    EXPECT_EQ(c.bookmarks.items[1].key, 1u);

    // Another document without bookmarks shows none.
    SettingsRecords d;
    std::strcpy(d.document.documentName, "other.txt");
    d.document.fileSize = 5;
    SettingsEffects effects;
    ASSERT_TRUE(loadSettings(file.io, d.scope, &effects));
    EXPECT_EQ(d.bookmarks.count, 0u);
}

TEST(Bookmarks, DamagedKeysAreIgnoredAndLeftAlone) {
    File file;
    SettingsRecords a;
    addBookmark(a.bookmarks, 1, "one");
    leave(a, file);
    std::string text = bytesOf(file.memory);
    // In order: no number, no comma, no position, a position too big for 32 bits, a broken UTF-8
    // sequence, and a surrogate encoded as UTF-8. They become BK2 to BK7.
    const char* damaged[] = {"x,word", "12", ",name", "99999999999,big", "5,\xC3(", "5,\xED\xA0\x80"};
    std::string keys;
    for (int i = 0; i < 6; i++) keys += "\r\nBK" + std::to_string(i + 2) + "=" + damaged[i];
    keys += "\r\nBK9=42,fine\r\nBK0=7,zero\r\nBK101=8,beyond";
    // Inserting right after BK1 keeps the new lines in the same section; each brings its own
    // leading line break.
    size_t at = text.find("BK1=1,one") + std::strlen("BK1=1,one");
    text.insert(at, keys);
    setMemoryFile(file.memory, text.data(), uint32_t(text.size()));

    SettingsRecords b;
    open(b, file);
    ASSERT_EQ(b.bookmarks.count, 2u);
    EXPECT_EQ(b.bookmarks.items[0].offset, 1u);
    EXPECT_EQ(b.bookmarks.items[1].offset, 42u);
    // A new one takes the first free key, past the damaged ones; the save writes only it.
    EXPECT_EQ(addBookmark(b.bookmarks, 3, "new"), 1);
    // BK1 and BK9 are in use and BK2 to BK7 are occupied by damaged values, so 8 is the first
    // free.
    EXPECT_EQ(b.bookmarks.items[1].key, 8u);
    leave(b, file);
    std::string after = bytesOf(file.memory);
    for (int i = 0; i < 6; i++)
        EXPECT_NE(after.find("BK" + std::to_string(i + 2) + "=" + damaged[i]), std::string::npos) << i;
    EXPECT_EQ(file.get("F1-1", "BK8"), "3,new");
    EXPECT_EQ(file.get("F1-1", "BK0"), "7,zero");
    EXPECT_EQ(file.get("F1-1", "BK101"), "8,beyond");
}

TEST(Bookmarks, AtMostAHundredAndNamesCutWhole) {
    Bookmarks b;
    for (uint32_t i = 0; i < kMaxBookmarks; i++) ASSERT_GE(addBookmark(b, i * 10, "n"), 0);
    EXPECT_EQ(addBookmark(b, 5, "one too many"), -1);
    ASSERT_TRUE(deleteBookmark(b, 0));
    EXPECT_GE(addBookmark(b, 5, "fits again"), 0);

    // A name of two-byte letters longer than the room is cut before a letter, never inside one.
    std::string longName;
    for (int i = 0; i < 200; i++) longName += "\xD0\xB6";
    Bookmarks c;
    ASSERT_EQ(addBookmark(c, 0, longName.c_str()), 0);
    size_t n = std::strlen(c.items[0].name);
    EXPECT_LT(n, kBookmarkNameSize);
    // Each letter takes two bytes, so an odd length would mean half a letter was kept.
    EXPECT_EQ(n % 2, 0u);
    Bookmark parsed;
    EXPECT_TRUE(parseBookmark(("0," + std::string(c.items[0].name)).c_str(), &parsed));
}

}  // namespace
