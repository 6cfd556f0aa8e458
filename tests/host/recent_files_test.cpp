/*
 * Checks the list of recently opened paths: the order after adding, the drop of the oldest entry,
 * the cut of long paths and the copy of a slot into a buffer of fixed size. listOf builds a list
 * through addRecentFile itself and slotsOf reads back the counted slots, so the cases compare
 * plain vectors with the newest path first. The copy test writes the slots directly, because
 * addRecentFile would not store paths that long.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/recent_files.h"

namespace {

std::vector<std::string> slotsOf(const RecentFiles& list) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list.count; ++i) out.push_back(list.slots[i]);
    return out;
}

// Each added path goes on top, so adding from last to first leaves the slots in the order of
// paths. This holds for distinct, non-empty paths.
RecentFiles listOf(const std::vector<std::string>& paths) {
    RecentFiles list;
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) addRecentFile(list, it->c_str());
    return list;
}

std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back("C:\\b\\" + std::to_string(i) + ".txt");
    return out;
}

TEST(RecentFiles, ListRules) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        const char* added;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"first entry", {}, "C:\\a.txt", {"C:\\a.txt"}},
        {"new entry goes on top",
         {"C:\\a.txt", "C:\\b.txt"},
         "C:\\c.txt",
         {"C:\\c.txt", "C:\\a.txt", "C:\\b.txt"}},
        {"top entry changes nothing", {"C:\\a.txt", "C:\\b.txt"}, "C:\\a.txt", {"C:\\a.txt", "C:\\b.txt"}},
        {"entry further down moves to the top, the others keep their order",
         {"C:\\a.txt", "C:\\b.txt", "C:\\c.txt", "C:\\d.txt"},
         "C:\\c.txt",
         {"C:\\c.txt", "C:\\a.txt", "C:\\b.txt", "C:\\d.txt"}},
        {"last entry moves to the top", {"C:\\a.txt", "C:\\b.txt"}, "C:\\b.txt", {"C:\\b.txt", "C:\\a.txt"}},
        {"other letter case is another entry", {"C:\\a.txt"}, "C:\\A.TXT", {"C:\\A.TXT", "C:\\a.txt"}},
        {"empty path changes nothing", {"C:\\a.txt"}, "", {"C:\\a.txt"}},
    };
    for (const Case& c : cases) {
        RecentFiles list = listOf(c.before);
        addRecentFile(list, c.added);
        EXPECT_EQ(slotsOf(list), c.after) << c.name;
    }
}

TEST(RecentFiles, EleventhDropsTheOldest) {
    // The path numbered 1 is the newest and 10 the oldest, so adding one more pushes out 10 and
    // leaves 9 in the last slot.
    RecentFiles list = listOf(numbered(1, 10));
    ASSERT_EQ(list.count, 10u);
    addRecentFile(list, "C:\\b\\new.txt");
    std::vector<std::string> expected = {"C:\\b\\new.txt"};
    for (const std::string& p : numbered(1, 9)) expected.push_back(p);
    EXPECT_EQ(slotsOf(list), expected);

    // A full list that already holds the path does not drop anything.
    addRecentFile(list, "C:\\b\\9.txt");
    EXPECT_EQ(list.count, 10u);
    EXPECT_EQ(std::string(list.slots[0]), "C:\\b\\9.txt");
    // Moving 9 from the last slot to the top shifts the others down by one, so 8 is now last.
    EXPECT_EQ(std::string(list.slots[9]), "C:\\b\\8.txt");
}

TEST(RecentFiles, LongPathsAreKeptTo256AndFoundAgain) {
    RecentFiles list;
    memset(list.slots[0], 'q', kRecentSlotSize);  // bytes after the stored path stay as they are
    const std::string longPath = "C:\\" + std::string(400, 'p');
    addRecentFile(list, longPath.c_str());
    EXPECT_EQ(std::string(list.slots[0]), longPath.substr(0, 256));
    // The 256 characters fill bytes 0 to 255 and the terminator is byte 256, so byte 257 is the
    // first one left alone.
    EXPECT_EQ(list.slots[0][257], 'q');
    addRecentFile(list, longPath.c_str());
    // The full path has 403 characters but is stored as 256. It must be matched in its cut form,
    // or the second add would make another entry.
    EXPECT_EQ(list.count, 1u);
}

TEST(RecentFiles, CopyOutOfASlot) {
    RecentFiles list;
    // The settings may fill a slot with 299 characters; currentPath holds only 255, and a path that
    // does not fit is refused rather than cut into the name of some other file.
    const std::string fits = "D:\\" + std::string(252, 's');
    const std::string stored = "D:\\" + std::string(296, 's');
    memcpy(list.slots[0], stored.c_str(), stored.size() + 1);
    memcpy(list.slots[3], fits.c_str(), fits.size() + 1);
    memcpy(list.slots[4], (fits + "t").c_str(), fits.size() + 2);
    list.count = 5;
    // The 8 bytes past the stated size of 256 act as a guard: they must still be 'z' after the
    // longest copy that fits.
    char currentPath[256 + 8];
    memset(currentPath, 'z', sizeof currentPath);
    memcpy(currentPath, "kept", 5);
    EXPECT_EQ(copyRecentPath(list, 0, currentPath, 256), kRecentTooLong);
    EXPECT_EQ(copyRecentPath(list, 4, currentPath, 256), kRecentTooLong) << "256 characters";
    EXPECT_STREQ(currentPath, "kept");
    ASSERT_EQ(copyRecentPath(list, 3, currentPath, 256), kRecentCopied);
    EXPECT_EQ(std::string(currentPath), fits);
    for (size_t i = 256; i < sizeof currentPath; ++i) EXPECT_EQ(currentPath[i], 'z');

    // Slot 1 is counted but empty; slots past the count and past the list open nothing.
    memcpy(currentPath, "kept", 5);
    EXPECT_EQ(copyRecentPath(list, 1, currentPath, 256), kRecentEmpty);
    // The count is 5, so slot 5 lies just past it; its leftover text must not be returned.
    strcpy(list.slots[5], "C:\\stale.txt");
    EXPECT_EQ(copyRecentPath(list, 5, currentPath, 256), kRecentEmpty);
    EXPECT_EQ(copyRecentPath(list, 10, currentPath, 256), kRecentEmpty);
    EXPECT_STREQ(currentPath, "kept");
}

}  // namespace
