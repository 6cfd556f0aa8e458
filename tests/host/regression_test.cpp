// Cases the fuzz targets found, each kept as the smallest input that showed the fault.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "import/rtf_reader.h"
#include "settings/memory_file.h"
#include "settings/settings_keys.h"
#include "settings/settings_records.h"
#include "view/layout.h"

#include "test_support.h"

namespace {

struct Program : SettingsRecords {
    Program() {
        setDefaultFont(view.logFont);
        placement.showCmd = kShowNormal;
        std::strcpy(document.documentName, "book.txt");
        std::strcpy(document.previousDocumentName, "book.txt");
        document.fileSize = 1234;
        fields.fileShown = 1;
    }
};

}  // namespace

// A record count larger than the sections in the file (records deleted by hand, or a damaged file):
// the record the first save makes must be found by the next session, not made again at every save.
TEST(Regression, DocumentRecordBeyondTheSectionCountIsFound) {
    const std::string ini = "[H]\r\nCP=1\r\n\r\n[P1]\r\nSFN=5";
    MemoryFile file;
    ASSERT_TRUE(setMemoryFile(file, ini.data(), uint32_t(ini.size())));
    SettingsFileIo io = memoryFileIo(&file);
    Program first;
    first.view.topLineOffset = 777;
    ASSERT_TRUE(saveSettings(io, first.scope));
    const std::string once = bytesOf(file);
    EXPECT_NE(once.find("[F1-6]\r\nN=book.txt"), std::string::npos);

    Program second;
    SettingsEffects effects;
    ASSERT_TRUE(loadSettings(io, second.scope, &effects));
    EXPECT_EQ(second.view.topLineOffset, 777u);
    ASSERT_TRUE(saveSettings(io, second.scope));
    EXPECT_EQ(bytesOf(file), once);
    releaseMemoryFile(file);
}

// Record numbers are looked up in ascending order whatever the order of their sections, and a huge
// record count costs no more than the sections present.
TEST(Regression, RecordLookupFollowsNumbersNotSectionOrder) {
    const std::string ini =
        "[P1]\r\nSFN=4000000000\r\n\r\n[F1-900]\r\nN=A.TXT\r\nL=10\r\n\r\n[F1-7]\r\nN=a.txt\r\nL=10"
        "\r\n\r\n[F1-07]\r\nN=a.txt\r\nL=10";
    SettingsText text;
    text.bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(ini.data()));
    text.length = uint32_t(ini.size());
    EXPECT_EQ(findDocumentRecord(text, 1, 4000000000u, "a.txt", 10), 7u);
    EXPECT_EQ(findDocumentRecord(text, 1, 100, "a.txt", 10), 7u);
    EXPECT_EQ(findDocumentRecord(text, 1, 6, "a.txt", 10), 0u);
    EXPECT_EQ(findDocumentRecord(text, 1, 900, "a.txt", 11), 0u);
    EXPECT_EQ(findDocumentRecord(text, 2, 900, "a.txt", 10), 0u);
}

// A face name or path from the sibling program's binary file may hold a CR LF; stored as it is, it
// would add lines to tevrano.ini (here a second [H] section the passes would never read, and a
// profile number of the file's choosing). A value is kept up to its first CR LF.
TEST(Regression, ValueWithLineEndAddsNoLines) {
    SettingsText text;
    MemoryFile file;
    SettingsFileIo io = memoryFileIo(&file);
    SettingsCache cache;
    loadSettingsText(text, io, 0, &cache);
    ASSERT_TRUE(setValue(text, "P1", "FN", "Arial\r\n\r\n[H]\r\nCP=7"));
    ASSERT_TRUE(setValue(text, "H", "CP", "1"));
    ASSERT_TRUE(setValue(text, "P1", "N", "a\rb\nc\r"));
    EXPECT_EQ(bytesOf(text), "[P1]\r\nFN=Arial\r\nN=a\rb\nc\r\r\n\r\n[H]\r\nCP=1");
    char out[32];
    getValue(text, "P1", "N", "", out, sizeof out);
    EXPECT_STREQ(out, "a\rb\nc\r");
    releaseSettingsText(text);
    releaseSettingsCache(cache);
}

// An RTF document nested deeper than the rich edit control could follow crashed the program inside
// the control. The program's reader keeps the text of any depth; escaped braces are text.
TEST(Regression, RtfNestingOfAnyDepthKeepsItsText) {
    const std::string deep = "{\\rtf1 " + std::string(40, '{') + "x\\{\\}\\\\" + std::string(40, '}') + "}";
    struct Case {
        const char* name;
        std::string input, text;
    };
    const Case cases[] = {
        {"shallow", "{\\rtf1 {\\b bold}{\\i it\\}al}}", "boldit}al"},
        {"deeper than the control's 32", deep, "x{}\\"},
        {"escaped backslash before a brace", "{\\rtf1 \\\\{x}}", "\\x"},
        {"closing braces beyond the opening ones", "}}{a}", "a"},
    };
    for (const Case& c : cases) {
        std::string text(c.input.size(), '\0');
        text.resize(readRtfText(reinterpret_cast<const uint8_t*>(c.input.data()), uint32_t(c.input.size()),
                                reinterpret_cast<uint8_t*>(&text[0]), uint32_t(text.size())));
        EXPECT_EQ(text, c.text) << c.name;
    }
}
