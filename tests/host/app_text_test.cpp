#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/message_text.h"

namespace {

TEST(CommandLine, Cases) {
    const std::string exe = "C:\\Prog\\tevrano.exe";
    const std::string quoted = "\"" + exe + "\"";
    const std::string longName(300, 'x');
    struct Case {
        const char* name;
        std::string line;
        bool names;
        std::string path;
    };
    const Case cases[] = {
        {"no argument", exe, false, ""},
        {"only blanks", exe + "   ", false, ""},
        {"quoted program, no argument", quoted, false, ""},
        {"bare name is in the program folder", exe + " book.txt", true, "C:\\Prog\\book.txt"},
        {"blanks skipped before it", quoted + "    book.txt", true, "C:\\Prog\\book.txt"},
        {"drive letter", quoted + " D:\\Books\\a.txt", true, "D:\\Books\\a.txt"},
        {"network path", quoted + " \\\\server\\share\\a.txt", true, "\\\\server\\share\\a.txt"},
        {"relative with folder", exe + " sub\\a.txt", true, "C:\\Prog\\sub\\a.txt"},
        {"quotes dropped", quoted + " \"D:\\My Books\\a b.txt\"", true, "D:\\My Books\\a b.txt"},
        {"unclosed quote runs to the end", quoted + " \"D:\\a b.txt", true, "D:\\a b.txt"},
        {"two names are one path", quoted + " a.txt b.txt", true, "C:\\Prog\\a.txt b.txt"},
        {"over-long complete path cut to 255", quoted + " C:" + longName, true, ("C:" + longName).substr(0, 255)},
        {"over-long relative path cut to 255", quoted + " " + longName, true,
         ("C:\\Prog\\" + longName).substr(0, 255)},
        {"shorter than the program path", "C:\\P", false, ""},
    };
    // The UTF-16 form the program reads from the system follows the same rules unit for unit.
    auto widen = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    for (const Case& c : cases) {
        char path[kPathSize];
        memset(path, 0x55, sizeof path);
        bool names = parseCommandLine(c.line.c_str(), exe.c_str(), "C:\\Prog", path);
        EXPECT_EQ(names, c.names) << c.name;
        if (names) {
            EXPECT_EQ(std::string(path), c.path) << c.name;
        }
        wchar_t widePath[kPathSize];
        bool wideNames = parseCommandLine(widen(c.line).c_str(), widen(exe).c_str(), L"C:\\Prog", widePath);
        EXPECT_EQ(wideNames, c.names) << c.name << " (UTF-16)";
        if (wideNames) {
            EXPECT_EQ(std::wstring(widePath), widen(c.path)) << c.name << " (UTF-16)";
        }
    }
}

// Letters no single-byte code page holds, in the program's folder and in the argument: the program
// path is skipped by its length in UTF-16 units, and every unit of the name is kept.
TEST(CommandLine, WideNamesOutsideTheCodePage) {
    const std::wstring dir = L"C:\\\u4e66\u7c4d";  // two Chinese letters
    const std::wstring exe = dir + L"\\tevrano.exe";
    const std::wstring greek = L"\u0392\u03b9\u03b2\u03bb\u03af\u03bf.txt";
    struct Case {
        const char* name;
        std::wstring line, path;
    };
    const Case cases[] = {
        {"relative name", L"\"" + exe + L"\" " + greek, dir + L"\\" + greek},
        {"complete path in quotes", L"\"" + exe + L"\" \"D:\\\u0107\u0161\u017e\\" + greek + L"\"",
         L"D:\\\u0107\u0161\u017e\\" + greek},
        {"unquoted program", exe + L" " + greek, dir + L"\\" + greek},
    };
    for (const Case& c : cases) {
        wchar_t path[kPathSize];
        ASSERT_TRUE(parseCommandLine(c.line.c_str(), exe.c_str(), dir.c_str(), path)) << c.name;
        EXPECT_EQ(std::wstring(path), c.path) << c.name;
    }
}

TEST(CommandLine, LongProgramFolderNeverOverruns) {
    std::string dir = "C:\\" + std::string(250, 'd');
    std::string exe = dir + "\\tevrano.exe";
    char path[kPathSize + 8];
    memset(path, 0x55, sizeof path);
    ASSERT_TRUE(parseCommandLine((exe + " book.txt").c_str(), exe.c_str(), dir.c_str(), path));
    EXPECT_EQ(std::string(path).size(), 255u);
    for (size_t i = kPathSize; i < sizeof path; ++i) EXPECT_EQ(path[i], 0x55) << "byte past currentPath";
}

TEST(ComposeMessage, Markers) {
    const std::string longPath(255, 'p');
    struct Case {
        const char* name;
        std::string tmpl, path, expected;
    };
    const Case cases[] = {
        {"marker at the start", "\x01" "f cannot be opened", "C:\\a.txt", "C:\\a.txt cannot be opened"},
        {"two markers in a row", "x\x01" "f\x01" "fy", "P", "xPPy"},
        {"no marker", "plain text", "C:\\a.txt", "plain text"},
        {"0x01 without f stays", "a\x01g", "P", "a\x01g"},
        {"empty path", "[\x01" "f]", "", "[]"},
        {"255-character path", "File \x01" "f: no.", longPath, "File " + longPath + ": no."},
        {"marker at the end", "end \x01" "f", "Z", "end Z"},
    };
    for (const Case& c : cases) {
        char* text = composeMessage(c.tmpl.c_str(), c.path.c_str());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.expected) << c.name;
        free(text);
    }
}

}  // namespace
