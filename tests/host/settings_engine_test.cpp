/*
 * Checks the settings text, sections of key=value lines edited in a growing buffer, from single
 * values up to loading and saving. Pass loads a text from a memory file through the same
 * SettingsFileIo that saveSettingsText later writes through, so a test can set fault flags on the
 * file between the two. setValue and getValue work on the text in memory; the file changes when
 * the text is saved. Results are compared byte for byte, since the placing of line ends and empty
 * lines is part of what must be kept.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/memory_file.h"
#include "settings/settings_file.h"

#include "test_support.h"

namespace {

// A settings text loaded from a memory file holding `initial` (or no file at all).
struct Pass {
    // io is made from the address of this member, so a Pass has to stay where it was built; a
    // copied or moved one would have an io still tied to the old file.
    MemoryFile file;
    SettingsFileIo io;
    SettingsCache cache;
    SettingsText text;
    bool read = false;

    // With a null initial the load reports that nothing was read, but the text can still be filled
    // and saved. Pass(nullptr) picks this constructor, since C++ prefers the pointer conversion to
    // building a std::string.
    explicit Pass(const std::string* initial, uint32_t room = 0) {
        if (initial) setMemoryFile(file, initial->data(), uint32_t(initial->size()));
        io = memoryFileIo(&file);
        read = loadSettingsText(text, io, room, &cache);
    }
    explicit Pass(const std::string& initial, uint32_t room = 0) : Pass(&initial, room) {}
    // A test may already have saved the text, which releases it, so the release here must also
    // accept a text whose bytes are null.
    ~Pass() {
        releaseSettingsText(text);
        releaseSettingsCache(cache);
        releaseMemoryFile(file);
    }
    std::string str() const { return bytesOf(text); }
    std::string fileBytes() const { return bytesOf(file); }
    // The default fallback tells a missing key from one with an empty value. A value longer than
    // 511 characters would come back cut.
    std::string get(const char* section, const char* key, const char* fallback = "<none>") const {
        char out[512];
        getValue(text, section, key, fallback, out, sizeof out);
        return out;
    }
};

// Line ends stand between lines, with none after the last. A new section is parted from the text
// before it by an empty line, and a later key for [H] goes after that section's last line, in
// front of the empty line before [P1].
TEST(SettingsText, FirstKeyOfAnEmptyTextHasNoEmptyLineAndNoLineEnd) {
    Pass p(nullptr);
    EXPECT_FALSE(p.read);
    EXPECT_EQ(p.text.length, 0u);
    ASSERT_TRUE(setValue(p.text, "H", "N", "x"));
    EXPECT_EQ(p.str(), "[H]\r\nN=x");
    ASSERT_TRUE(setValue(p.text, "P1", "N", "y"));
    EXPECT_EQ(p.str(), "[H]\r\nN=x\r\n\r\n[P1]\r\nN=y");
    ASSERT_TRUE(setValue(p.text, "H", "V", "1.1"));
    EXPECT_EQ(p.str(), "[H]\r\nN=x\r\nV=1.1\r\n\r\n[P1]\r\nN=y");
}

TEST(SettingsText, SetValueCases) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // Three rules give the expected texts. A header counts at the very start or right after a CR
    // LF, and must be followed by a CR LF or the end of the text. A new key goes after the last
    // line of its section that is not empty. A new section gets just the line ends still lacking
    // for one empty line: two after "K=1", one if the text already ends in a CR LF, none if it
    // ends in an empty line.
    const Case cases[] = {
        {"longer value shifts the tail", "[A]\r\nK=abc\r\nL=1\r\n\r\n[B]\r\nK=z", "A", "K", "abcdefgh",
         "[A]\r\nK=abcdefgh\r\nL=1\r\n\r\n[B]\r\nK=z"},
        {"shorter value shifts the tail", "[A]\r\nK=abc\r\nL=1\r\n\r\n[B]\r\nK=z", "A", "K", "",
         "[A]\r\nK=\r\nL=1\r\n\r\n[B]\r\nK=z"},
        {"last value of the text", "[A]\r\nK=abc", "A", "K", "12345", "[A]\r\nK=12345"},
        {"new key after the last line, before the empty line", "[A]\r\nK=1\r\n\r\n[B]\r\nM=2", "A", "L", "2",
         "[A]\r\nK=1\r\nL=2\r\n\r\n[B]\r\nM=2"},
        {"new key at the end of the text", "[A]\r\nK=1", "A", "L", "2", "[A]\r\nK=1\r\nL=2"},
        {"new key before several empty lines", "[A]\r\nK=1\r\n\r\n\r\n[B]", "A", "L", "2",
         "[A]\r\nK=1\r\nL=2\r\n\r\n\r\n[B]"},
        {"empty body before another section", "[A]\r\n\r\n[B]\r\nM=2", "A", "K", "v",
         "[A]\r\nK=v\r\n\r\n[B]\r\nM=2"},
        {"header directly before another", "[A]\r\n[B]", "A", "K", "v", "[A]\r\nK=v\r\n[B]"},
        {"header ending the text", "[A]", "A", "K", "v", "[A]\r\nK=v"},
        {"header with its line end ending the text", "[A]\r\n", "A", "K", "v", "[A]\r\nK=v"},
        {"new section after a text ending in CR LF", "[A]\r\nK=1\r\n", "B", "K", "v",
         "[A]\r\nK=1\r\n\r\n[B]\r\nK=v"},
        {"new section after an empty line", "[A]\r\nK=1\r\n\r\n", "B", "K", "v",
         "[A]\r\nK=1\r\n\r\n[B]\r\nK=v"},
        {"P1 is not P10", "[P10]\r\nN=ten", "P1", "N", "one", "[P10]\r\nN=ten\r\n\r\n[P1]\r\nN=one"},
        {"key P is not PN", "[L]\r\nPN=5", "L", "P", "x", "[L]\r\nPN=5\r\nP=x"},
        {"header followed by other bytes is no header", "[A] \r\nK=1", "A", "K", "2",
         "[A] \r\nK=1\r\n\r\n[A]\r\nK=2"},
        {"bracket after a bare LF is no header", "X=1\n[A]\r\nK=1", "A", "K", "2",
         "X=1\n[A]\r\nK=1\r\n\r\n[A]\r\nK=2"},
        {"first matching section and key win", "[A]\r\nK=1\r\nK=2\r\n\r\n[A]\r\nK=3", "A", "K", "9",
         "[A]\r\nK=9\r\nK=2\r\n\r\n[A]\r\nK=3"},
    };
    for (const Case& c : cases) {
        Pass p(c.before);
        ASSERT_TRUE(setValue(p.text, c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(p.str(), c.after) << c.name;
    }
}

TEST(SettingsText, GetValueCases) {
    // K=outside stands before the first header, and an empty section name must not find it. The [
    // inside a=b[c follows no line end, so it does not end section A, and PN after it is still
    // found. The line without = has to be passed over to reach K.
    const std::string text = "K=outside\r\n[A]\r\nnoequals\r\nK=a=b[c\r\nPN=5\r\n\r\n[P10]\r\nN=ten\r\n\r\n["
                             "B]\r\nOnly=here\r\nK=2\r\n"
                             "[A]\r\nM=second";
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"A", "K", "a=b[c"},   // value keeps = and [
        {"A", "P", "<none>"},  // a prefix of PN does not match
        {"A", "PN", "5"},
        {"P1", "N", "<none>"},  // P1 does not find P10
        {"P10", "N", "ten"},
        {"A", "Only", "<none>"},  // another section's key
        {"B", "K", "2"},
        {"A", "M", "<none>"},  // the first [A] wins
        {"A", "noequals", "<none>"},
        {"a", "K", "<none>"},  // names keep their letter case
        {"", "K", "<none>"},
        {"A", "", "<none>"},
    };
    Pass p(text);
    for (const Case& c : cases) EXPECT_EQ(p.get(c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST(SettingsText, ValueIsCutToItsBuffer) {
    Pass p(std::string("[A]\r\nK=abcdef"));
    char out[8];
    memset(out, 'z', sizeof out);
    // The size includes the ending zero, so 4 leaves room for three characters. The result is the
    // number stored, not the full length of 6.
    EXPECT_EQ(getValue(p.text, "A", "K", "", out, 4), 3u);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[4], 'z');
    EXPECT_EQ(getValue(p.text, "A", "K", "", out, 1), 0u);
    EXPECT_STREQ(out, "");
    memset(out, 'z', sizeof out);
    // With a size of 0 not even the ending zero may be written, so the filler must survive.
    EXPECT_EQ(getValue(p.text, "A", "K", "", out, 0), 0u);
    EXPECT_EQ(out[0], 'z');
    // The fallback is cut by the same rule: four of its seven characters fit in 5 bytes.
    EXPECT_EQ(getValue(p.text, "A", "X", "default", out, 5), 4u);
    EXPECT_STREQ(out, "defa");
}

TEST(SettingsNumbers, TextAndBack) {
    char digits[kNumberTextSize];
    EXPECT_STREQ(numberToText(0, digits), "0");
    EXPECT_STREQ(numberToText(4294967295u, digits), "4294967295");
    EXPECT_STREQ(numberToText(uint32_t(-1), digits), "4294967295");
    EXPECT_STREQ(numberToText(1000, digits), "1000");
    EXPECT_EQ(textToNumber("4294967295"), 4294967295u);
    EXPECT_EQ(textToNumber("0"), 0u);
    EXPECT_EQ(textToNumber(""), 0u);
    // The sign is passed over, not applied, so a minus written into the text by hand is lost on
    // reading.
    EXPECT_EQ(textToNumber("-5"), 5u);
    EXPECT_EQ(textToNumber("12 "), 12u);
    EXPECT_EQ(textToNumber("4294967296"), 0u);  // wraps modulo 2^32

    Pass p(nullptr);
    // Negative numbers are kept in their unsigned form instead: -8 is stored as 2^32 - 8 =
    // 4294967288, and the cast after reading gives -8 again.
    ASSERT_TRUE(setNumber(p.text, "A", "N", uint32_t(-8)));
    EXPECT_EQ(p.str(), "[A]\r\nN=4294967288");
    EXPECT_EQ(int32_t(getNumber(p.text, "A", "N")), -8);
    // A missing key or section reads as 0, just like a stored 0; telling them apart takes getValue
    // with a fallback.
    EXPECT_EQ(getNumber(p.text, "A", "Missing"), 0u);
    EXPECT_EQ(getNumber(p.text, "Missing", "N"), 0u);
}

TEST(SettingsNumbers, KeyNames) {
    char name[kNameSize];
    EXPECT_STREQ(makeKeyName(name, sizeof name, "P", 3), "P3");
    EXPECT_STREQ(makeKeyName(name, sizeof name, "F1-", 12), "F1-12");
    // With both numbers at their greatest the name has 22 characters, and it must fit in kNameSize
    // uncut.
    EXPECT_STREQ(makeKeyName(name, sizeof name, "F4294967295-", 4294967295u), "F4294967295-4294967295");
    char small[4];
    // "L10-1" needs 6 bytes. A buffer too small gives a shortened, different name and not a
    // failure, so callers have to bring enough room.
    EXPECT_STREQ(makeKeyName(small, sizeof small, "L10-", 1), "L10");
}

TEST(SettingsText, InsertionsFarBeyondTheRoomGrowTheBuffer) {
    Pass p(std::string("[A]\r\nK=1\r\n\r\n[B]\r\nM=2"), 0);
    ASSERT_TRUE(p.read);
    const uint32_t initialCapacity = p.text.capacity;
    const std::string big(200000, 'v');
    // Section A comes first, so the longer value pushes [B] along by 199,999 bytes: the buffer has
    // to grow and the tail has to move in one call.
    ASSERT_TRUE(setValue(p.text, "A", "K", big.c_str()));
    std::string expected = "[A]\r\nK=" + big + "\r\n\r\n[B]\r\nM=2";
    char key[kNameSize];
    for (uint32_t i = 0; i < 3000; ++i) {
        makeKeyName(key, sizeof key, "X", i);
        ASSERT_TRUE(setValue(p.text, "C", key, "value"));
        // The first key also creates section [C], with an empty line before it; the later ones
        // each add one line at the end.
        expected += (i == 0 ? "\r\n\r\n[C]\r\n" : "\r\n") + std::string(key) + "=value";
    }
    EXPECT_GT(p.text.capacity, initialCapacity);
    EXPECT_LE(p.text.length, p.text.capacity);
    EXPECT_EQ(p.str(), expected);
    EXPECT_EQ(p.get("B", "M"), "2");
}

TEST(SettingsFile, SaveWritesTheTextAndReleasesIt) {
    Pass p(nullptr, 100);
    // With no file, the capacity exceeds the requested room of 100 by at least 3000 bytes. The
    // load further down finds a file and gives its length plus the room: 8 + 50 = 58.
    EXPECT_GE(p.text.capacity, 3100u);
    setValue(p.text, "H", "N", "x");
    ASSERT_TRUE(saveSettingsText(p.text));
    EXPECT_EQ(p.text.bytes, nullptr);
    EXPECT_EQ(p.fileBytes(), "[H]\r\nN=x");
    // A save writes a temporary file that then takes the place of the real one, and must not leave
    // it behind.
    EXPECT_FALSE(p.file.temporaryExists);

    // Loaded again, the text has the file's bytes and the room after them.
    SettingsText again;
    ASSERT_TRUE(loadSettingsText(again, p.io, 50, &p.cache));
    EXPECT_EQ(again.length, 8u);
    EXPECT_EQ(again.capacity, 58u);
    // Pass releases its own text but knows nothing of this one.
    releaseSettingsText(again);
}

TEST(SettingsFile, AFailedWriteLeavesTheOldFileWhole) {
    const std::string old = "[H]\r\nN=Tevrano ini\r\nV=1.1\r\n\r\n[P1]\r\nN=old";
    struct Fault {
        const char* name;
        bool halfway, replace;
    };
    for (const Fault& fault :
         {Fault{"write fails halfway", true, false}, Fault{"replace fails", false, true}}) {
        Pass p(old);
        // Set after Pass has loaded, so the fault strikes the save. One fault breaks off the
        // writing, the other keeps the finished temporary file from replacing the old one; either
        // way the old bytes stay and the temporary file is gone.
        p.file.failWriteHalfway = fault.halfway;
        p.file.replaceFails = fault.replace;
        setValue(p.text, "P1", "N", std::string(5000, 'n').c_str());
        EXPECT_FALSE(saveSettingsText(p.text)) << fault.name;
        EXPECT_EQ(p.fileBytes(), old) << fault.name;
        EXPECT_FALSE(p.file.temporaryExists) << fault.name;
        EXPECT_EQ(p.file.saves, 0u) << fault.name;
    }
}

TEST(SettingsFile, UnreadableFileIsNeverOverwritten) {
    const std::string old = "[H]\r\nN=Tevrano ini";
    for (bool locked : {false, true}) {
        Pass p(old);
        // Pass loaded the file before the fault was set; the second text, loaded after it, is the
        // one tested. Its load is given the same cache and must still come out empty.
        p.file.readFails = !locked;
        p.file.openFails = locked;
        SettingsText text;
        EXPECT_FALSE(loadSettingsText(text, p.io, 10, &p.cache));
        EXPECT_EQ(text.length, 0u);
        // This flag sets the text apart from that of a missing file, which is empty too but may be
        // saved. Without it, a save would replace the user's whole file with the few values set
        // since the load.
        EXPECT_TRUE(text.unreadable);
        setValue(text, "H", "N", "new");
        EXPECT_FALSE(saveSettingsText(text));
        EXPECT_EQ(p.fileBytes(), old);
    }
}

}  // namespace
