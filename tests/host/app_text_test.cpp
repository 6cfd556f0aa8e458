#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/message_text.h"

namespace {

TEST(CommandLine, Cases) {
    const std::string exe = "C:\\Prog\\tevrano.exe";
    const std::string quoted = "\"" + exe + "\"";
    // The longest paths that fit: 255 characters, complete or with "C:\Prog\" before them.
    const std::string fits(253, 'x'), fitsRelative(247, 'x');
    struct Case {
        const char* name;
        std::string line;
        CommandLinePath result;
        std::string path;  // in currentPath, or the refused path
    };
    const Case cases[] = {
        {"no argument", exe, kNoPath, ""},
        {"only blanks", exe + "   ", kNoPath, ""},
        {"quoted program, no argument", quoted, kNoPath, ""},
        {"bare name is in the program folder", exe + " book.txt", kPathTaken, "C:\\Prog\\book.txt"},
        {"blanks skipped before it", quoted + "    book.txt", kPathTaken, "C:\\Prog\\book.txt"},
        {"drive letter", quoted + " D:\\Books\\a.txt", kPathTaken, "D:\\Books\\a.txt"},
        {"network path", quoted + " \\\\server\\share\\a.txt", kPathTaken, "\\\\server\\share\\a.txt"},
        {"relative with folder", exe + " sub\\a.txt", kPathTaken, "C:\\Prog\\sub\\a.txt"},
        {"quotes dropped", quoted + " \"D:\\My Books\\a b.txt\"", kPathTaken, "D:\\My Books\\a b.txt"},
        {"unclosed quote runs to the end", quoted + " \"D:\\a b.txt", kPathTaken, "D:\\a b.txt"},
        {"two names are one path", quoted + " a.txt b.txt", kPathTaken, "C:\\Prog\\a.txt b.txt"},
        {"complete path of 255 characters", quoted + " C:" + fits, kPathTaken, "C:" + fits},
        {"relative path of 255 characters", quoted + " " + fitsRelative, kPathTaken,
         "C:\\Prog\\" + fitsRelative},
        {"complete path of 256 characters refused", quoted + " C:" + fits + "y", kPathTooLong,
         "C:" + fits + "y"},
        {"relative path of 256 characters refused", quoted + " " + fitsRelative + "y", kPathTooLong,
         "C:\\Prog\\" + fitsRelative + "y"},
        {"quoted over-long path refused", quoted + " \"C:" + fits + "yz\" tail", kPathTooLong,
         "C:" + fits + "yz"},
        {"shorter than the program path", "C:\\P", kNoPath, ""},
        // The program's name as a user, a batch file or a file manager writes it: the first token,
        // quoted or not, whatever its length.
        {"bare program name", "tevrano.exe b.txt", kPathTaken, "C:\\Prog\\b.txt"},
        {"program name without extension", "tevrano b.txt", kPathTaken, "C:\\Prog\\b.txt"},
        {"quoted name, quoted argument", "\"tevrano.exe\" \"my book.txt\"", kPathTaken,
         "C:\\Prog\\my book.txt"},
        {"bare name, quoted complete path", "tevrano.exe \"Z:\\dir\\my book.txt\"", kPathTaken,
         "Z:\\dir\\my book.txt"},
        {"relative program path", "..\\Prog\\tevrano.exe b.txt", kPathTaken, "C:\\Prog\\b.txt"},
        {"tab after the name", "tevrano\tb.txt", kPathTaken, "C:\\Prog\\b.txt"},
        {"full path in other letter case", "c:\\PROG\\Tevrano.EXE b.txt", kPathTaken, "C:\\Prog\\b.txt"},
        {"bare name alone", "tevrano.exe", kNoPath, ""},
        {"unclosed quoted name", "\"tevrano.exe b.txt", kNoPath, ""},
        {"argument glued to the quoted name", "\"tevrano.exe\"b.txt", kPathTaken, "C:\\Prog\\b.txt"},
    };
    // The UTF-16 form the program reads from the system follows the same rules unit for unit.
    auto widen = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    for (const Case& c : cases) {
        char path[kPathSize];
        memset(path, 0x55, sizeof path);
        path[0] = 0;
        char refused[1024] = {};
        CommandLinePath result =
            parseCommandLine(c.line.c_str(), exe.c_str(), "C:\\Prog", path, refused, sizeof refused);
        EXPECT_EQ(result, c.result) << c.name;
        if (result == kPathTaken) {
            EXPECT_EQ(std::string(path), c.path) << c.name;
        }
        if (result == kPathTooLong) {
            EXPECT_EQ(std::string(refused), c.path) << c.name;
            EXPECT_EQ(path[0], 0) << c.name << ": currentPath untouched";
            EXPECT_EQ(uint8_t(path[1]), 0x55) << c.name;
        }
        wchar_t widePath[kPathSize];
        wchar_t wideRefused[1024] = {};
        widePath[0] = 0;
        CommandLinePath wideResult = parseCommandLine(widen(c.line).c_str(), widen(exe).c_str(), L"C:\\Prog",
                                                      widePath, wideRefused, 1024);
        EXPECT_EQ(wideResult, c.result) << c.name << " (UTF-16)";
        if (wideResult == kPathTaken) {
            EXPECT_EQ(std::wstring(widePath), widen(c.path)) << c.name << " (UTF-16)";
        }
        if (wideResult == kPathTooLong) {
            EXPECT_EQ(std::wstring(wideRefused), widen(c.path)) << c.name << " (UTF-16)";
        }
    }
}

// A program folder with a blank, the line opening with the program's path unquoted, as a line that
// starts with the full path always did: the path is skipped whole. Any other unquoted first token
// ends at its first blank.
TEST(CommandLine, UnquotedProgramPathWithBlanks) {
    const std::string dir = "C:\\Program Files\\Tevrano", exe = dir + "\\tevrano.exe";
    struct Case {
        const char* name;
        std::string line;
        CommandLinePath result;
        std::string path;
    };
    const Case cases[] = {
        {"full path unquoted", exe + " b.txt", kPathTaken, dir + "\\b.txt"},
        {"full path unquoted, nothing after it", exe, kNoPath, ""},
        {"full path quoted", "\"" + exe + "\" b.txt", kPathTaken, dir + "\\b.txt"},
        {"a longer name that opens with the path", exe + "x b.txt", kPathTaken,
         dir + "\\Files\\Tevrano\\tevrano.exex b.txt"},
    };
    for (const Case& c : cases) {
        char path[kPathSize] = {};
        char refused[1024] = {};
        EXPECT_EQ(parseCommandLine(c.line.c_str(), exe.c_str(), dir.c_str(), path, refused, sizeof refused),
                  c.result)
            << c.name;
        if (c.result == kPathTaken) {
            EXPECT_EQ(std::string(path), c.path) << c.name;
        }
    }
}

// Letters no single-byte code page holds, in the program's folder and in the argument: the program
// path is skipped by its length in UTF-16 units, and every unit of the name is kept.
TEST(CommandLine, WideNamesOutsideTheCodePage) {
    // dir has 5 units and exe 17. In UTF-8 each of the two letters would take 3 bytes, so a length
    // counted in those bytes would skip too far.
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
        // ASSERT, not EXPECT, for path is not initialised and may be read only after kPathTaken.
        // No row is refused, so no message buffer is passed.
        ASSERT_EQ(parseCommandLine(c.line.c_str(), exe.c_str(), dir.c_str(), path,
                                   static_cast<wchar_t*>(nullptr), 0),
                  kPathTaken)
            << c.name;
        EXPECT_EQ(std::wstring(path), c.path) << c.name;
    }
}

// A program folder that leaves no room: the relative path is refused, never cut, and the message
// text is cut to its own buffer.
TEST(CommandLine, LongProgramFolderNeverOverruns) {
    // 253 characters; "\book.txt" adds 9, which makes 262, over the 255 that fit.
    std::string dir = "C:\\" + std::string(250, 'd');
    std::string exe = dir + "\\tevrano.exe";
    char path[kPathSize + 8];
    memset(path, 0x55, sizeof path);
    char refused[16 + 8];
    memset(refused, 0x55, sizeof refused);
    // The size passed is 16 although the array has 24, so the 8 bytes behind show a write past the
    // stated size.
    ASSERT_EQ(parseCommandLine((exe + " book.txt").c_str(), exe.c_str(), dir.c_str(), path, refused, 16),
              kPathTooLong);
    for (size_t i = 0; i < sizeof path; ++i) EXPECT_EQ(path[i], 0x55) << "currentPath byte " << i;
    // 15 characters and the terminator fill the 16 bytes: "C:\" and twelve of the d's.
    EXPECT_EQ(std::string(refused), (dir + "\\book.txt").substr(0, 15));
    for (size_t i = 16; i < sizeof refused; ++i)
        EXPECT_EQ(refused[i], 0x55) << "byte past the message buffer";
}

// A program folder the program cannot name (empty): a relative argument names no file it could find,
// never one at the root of the current drive; a complete path opens as anywhere.
TEST(CommandLine, UnnamedProgramFolderTakesCompletePathsOnly) {
    char path[kPathSize] = {};
    char refused[64] = {};
    EXPECT_EQ(parseCommandLine("tevrano.exe book.txt", "", "", path, refused, sizeof refused), kPathTooLong);
    EXPECT_STREQ(refused, "book.txt");
    EXPECT_EQ(path[0], 0);
    EXPECT_EQ(parseCommandLine("tevrano.exe D:\\a.txt", "", "", path, refused, sizeof refused), kPathTaken);
    EXPECT_STREQ(path, "D:\\a.txt");
}

TEST(ComposeMessage, Markers) {
    const std::string longPath(255, 'p');
    struct Case {
        const char* name;
        std::string tmpl, path, expected;
    };
    // The literals are split after \x01 because a hex escape takes every hex digit that follows:
    // "\x01f" would be the single character 0x1F. "a\x01g" needs no split, for g is not a hex
    // digit.
    const Case cases[] = {
        {"marker at the start",
         "\x01"
         "f cannot be opened",
         "C:\\a.txt", "C:\\a.txt cannot be opened"},
        {"two markers in a row",
         "x\x01"
         "f\x01"
         "fy",
         "P", "xPPy"},
        {"no marker", "plain text", "C:\\a.txt", "plain text"},
        {"0x01 without f stays", "a\x01g", "P", "a\x01g"},
        {"empty path",
         "[\x01"
         "f]",
         "", "[]"},
        {"255-character path",
         "File \x01"
         "f: no.",
         longPath, "File " + longPath + ": no."},
        {"marker at the end",
         "end \x01"
         "f",
         "Z", "end Z"},
    };
    for (const Case& c : cases) {
        char* text = composeMessage(c.tmpl.c_str(), c.path.c_str());
        // Ends the test on null, since building a std::string from a null pointer is undefined.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.expected) << c.name;
        free(text);
    }
}

}  // namespace
