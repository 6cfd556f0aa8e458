// The program's RTF reader beside the system's rich edit control, which read RTF for the program
// before it: both read every RTF document of the corpus, and their texts must agree byte for byte but
// where the table below records a difference. Each difference comes with edits of the control's copy
// of the document that make the control read what the reader reads there; the edits leave the
// reader's own text as it was, and each must matter, so that a change on either side shows here.
#include <gtest/gtest.h>

#include <windows.h>
#include <richedit.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/app_state_win.h"
#include "import/cp1251.h"
#include "import/document_state_win.h"
#include "import/loader.h"
#include "import/rtf_reader.h"
#include "import/rtf_text.h"
#include "support_win.h"
#include "view/view_records_win.h"

namespace {

// ---- the two readers -------------------------------------------------------------------------------

struct Stream {
    const std::string* in;
    size_t at;
    std::string out;
};

DWORD CALLBACK streamIn(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* got) {
    auto* s = reinterpret_cast<Stream*>(cookie);
    size_t n = s->in->size() - s->at;
    if (n > size_t(count)) n = size_t(count);
    memcpy(buffer, s->in->data() + s->at, n);
    s->at += n;
    *got = LONG(n);
    return n ? 0 : 1;
}

DWORD CALLBACK streamOut(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* taken) {
    reinterpret_cast<Stream*>(cookie)->out.append(reinterpret_cast<const char*>(buffer), size_t(count));
    *taken = count;
    return 0;
}

// The plain text of the rich edit control of RICHED32.DLL for the RTF document, as the program took it
// from there: streamed in as RTF, out as text in the ANSI code page.
std::string controlText(const std::string& rtf) {
    static HMODULE module = LoadLibraryA("RICHED32.DLL");
    EXPECT_NE(module, nullptr);
    HWND control = CreateWindowExA(0, "RichEdit", "", ES_MULTILINE, 0, 0, 100, 100, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(control, nullptr);
    Stream stream = {&rtf, 0, std::string()};
    SendMessageA(control, EM_EXLIMITTEXT, 0, LPARAM(rtf.size() + 100));
    EDITSTREAM in = {DWORD_PTR(&stream), 0, streamIn};
    SendMessageA(control, EM_STREAMIN, SF_RTF, LPARAM(&in));
    EDITSTREAM out = {DWORD_PTR(&stream), 0, streamOut};
    SendMessageA(control, EM_STREAMOUT, SF_TEXT, LPARAM(&out));
    DestroyWindow(control);
    return stream.out;
}

// The reader's UTF-8 text in the ANSI code page as the system converts it, which is how the control
// gives its own.
std::string readerText(const std::string& rtf) {
    std::string text(rtf.size() * kRtfTextPerByte + 1, '\0');
    text.resize(readRtfText(reinterpret_cast<const uint8_t*>(rtf.data()), uint32_t(rtf.size()),
                            reinterpret_cast<uint8_t*>(&text[0]), uint32_t(text.size())));
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(
        size_t(MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], int(wide.size()))));
    std::string ansi(wide.size() * 2 + 1, '\0');
    ansi.resize(size_t(WideCharToMultiByte(1251, 0, wide.data(), int(wide.size()), &ansi[0], int(ansi.size()),
                                           nullptr, nullptr)));
    return ansi;
}

// ---- the differences -------------------------------------------------------------------------------

// Replaces every `from` in the document by `to`; a `from` ending in a control word stands only where
// the word ends, and takes the word's delimiting space with it. Returns the number replaced.
struct Edit {
    const char* from;
    const char* to;
};

size_t applyEdit(std::string& rtf, const Edit& edit) {
    const std::string from = edit.from;
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    bool endsInWord = isLetter(from.back());
    size_t count = 0;
    for (size_t at = rtf.find(from); at != std::string::npos; at = rtf.find(from, at)) {
        size_t end = at + from.size();
        if (endsInWord && end < rtf.size() && isLetter(rtf[end])) {
            at = end;
            continue;
        }
        if (endsInWord && end < rtf.size() && rtf[end] == ' ') ++end;
        rtf.replace(at, end - at, edit.to);
        at += strlen(edit.to);
        ++count;
    }
    return count;
}

struct Difference {
    const char* what;
    std::vector<Edit> edits;  // teach the control what the reader does
};

const Difference kLineBreaks = {
    "a line break (\\line): the control gives a space, the reader ends the line, as the lines of a "
    "poem or a program listing need",
    {{"\\line", "\\par "}}};
const Difference kTableCells = {
    "table cells (\\cell, \\row): the control runs the texts of a row's cells together, puts their tabs "
    "after them and ends the row with a lone CR; the reader ends each cell with a tab and the row as a "
    "paragraph",
    {{"\\cell", "\\tab "}, {"\\row", "\\par "}}};
const Difference kFieldResults = {
    "field results (\\fldrslt: the texts of links, tables of contents, cross-references, note marks): "
    "the control drops them, the reader gives them",
    {{"\\*\\fldrslt", ""}, {"\\fldrslt", ""}, {"\\field", ""}}};
const Difference kNumberingText = {
    "the older list numbering text (\\pntext: the bullets and the numbers I. to IV.): the control drops "
    "it, the reader gives it",
    {{"{\\pntext", "{"}}};
const Difference kFontWithoutCharset = {
    "a font without a character set under \\ansi: the control reads its bytes in the system's code "
    "page, 1251 (so French e acute becomes a Cyrillic short i); the reader in the document's, "
    "Windows-1252",
    {{"{\\f0 Times New Roman;}", "{\\f0\\fcharset0 Times New Roman;}"}}};

struct Case {
    const char* file;  // under tests/corpus
    std::vector<const Difference*> differences;
};

// The accented Latin letters Windows-1251 lacks (in la_dame, pandoc-test_unicode, rtf2text_sample)
// come out alike: the reader's table is the system's conversion, best fit included.
const Case kCases[] = {
    {"rtf/abiword_maint-guide-ru_first.rtf", {&kLineBreaks, &kTableCells, &kFieldResults}},
    {"rtf/la_dame.rtf", {&kLineBreaks, &kFontWithoutCharset}},
    {"rtf/lo_debian-faq-ru_basic-defs.rtf", {&kTableCells, &kFieldResults}},
    {"rtf/pandoc-test_formatting.rtf", {}},
    {"rtf/pandoc-test_unicode.rtf", {}},
    {"rtf/rtf2text_sample.rtf", {&kTableCells, &kNumberingText}},
};

std::string edited(const std::string& rtf, const Case& c, const Difference* without = nullptr) {
    std::string copy = rtf;
    for (const Difference* d : c.differences)
        if (d != without)
            for (const Edit& e : d->edits) applyEdit(copy, e);
    return copy;
}

// The same text, or where the two first differ.
::testing::AssertionResult sameText(const std::string& control, const std::string& reader) {
    if (control == reader) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < control.size() && i < reader.size() && control[i] == reader[i]) ++i;
    size_t from = i < 60 ? 0 : i - 60;
    return ::testing::AssertionFailure()
           << "first difference at byte " << i << "\n  control: " << control.substr(from, 120)
           << "\n  reader:  " << reader.substr(from, 120);
}

TEST(RtfReaderBesideTheControl, CorpusTextsAgreeButWhereRecorded) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::string rtf = readFile(corpusPath(c.file));
        ASSERT_FALSE(rtf.empty());
        const std::string reader = readerText(rtf);
        const std::string taught = edited(rtf, c);
        EXPECT_EQ(readerText(taught), reader) << "the edits change only what the control reads";
        EXPECT_TRUE(sameText(controlText(taught), reader));
        for (const Difference* d : c.differences) {
            SCOPED_TRACE(d->what);
            std::string copy = rtf;
            size_t found = 0;
            for (const Edit& e : d->edits) found += applyEdit(copy, e);
            EXPECT_GT(found, 0u) << "the document holds what the edits change";
            EXPECT_FALSE(sameText(controlText(edited(rtf, c, d)), reader))
                << "the control reads this as the reader does now: the difference is gone";
        }
    }
}

// The control's text of a document (Windows-1251), laid out as the program lays out the reader's; no
// entity is decoded in it, as in the reader's UTF-8.
std::string shownControlText(const std::string& rtf) {
    std::string plain = controlText(rtf);
    OutputBlock out;
    EXPECT_TRUE(openOutput(out, uint32_t(plain.size()) + kBlockReserve));
    layoutRtfPlainText(reinterpret_cast<const uint8_t*>(plain.data()), uint32_t(plain.size()), out);
    std::string text(reinterpret_cast<const char*>(out.data), out.length);
    free(out.data);
    return text;
}

// Opened in the program, each RTF document of the corpus has as many lines as the control's text of it
// gives, where the control is taught the recorded differences.
TEST(RtfReaderBesideTheControl, CorpusDocumentsOpenWithTheControlsLineCounts) {
    TempFolder folder;
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    setViewClientSize(800, 600);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        dropFile(copyCorpusFile(c.file, folder, strrchr(c.file, '/') + 1), 50);
        ASSERT_EQ(documentState.documentFormat, RTF);
        uint32_t opened = viewState.lineCount;
        EXPECT_GT(opened, 0u);
        installText(shownControlText(edited(readFile(corpusPath(c.file)), c)));
        EXPECT_EQ(viewState.lineCount, opened);
    }
    EXPECT_EQ(closeMainWindow(), 0);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Files made to crash the control through the groups it counted twice after \uN: opened from the
// command line, in-process and in the program itself, each gives its text, and the program goes on
// and ends normally.
TEST(RtfReaderInTheProgram, CraftedNestingFilesOpenFromTheCommandLine) {
    struct Crafted {
        const char* name;
        std::string rtf, text;
    };
    const Crafted files[] = {
        {"u17.rtf", "{\\rtf1 " + repeat("{\\u1072", 17) + "x" + repeat("}", 18), "    " + repeat("\xE0", 17)},
        {"u30.rtf", "{\\rtf1 " + repeat("{", 29) + "\\u1072{x" + repeat("}", 31), "    \xE0x"},
        {"negative.rtf", "{\\rtf1 " + repeat("{\\u-3913", 17) + "x" + repeat("}", 18),
         "    " + repeat(std::string(1, char(unicodeTo1251(0xF0B7))), 17)},
        {"fallbacks.rtf", "{\\rtf1\\uc2 " + repeat("{\\u1072\\'3f", 2000) + repeat("}", 2001),
         "    " + repeat("\xE0", 2000)},
    };
    for (const Crafted& f : files) {
        SCOPED_TRACE(f.name);
        TempFolder folder;
        writeFile(folder.file(f.name), f.rtf);
        ASSERT_NE(startMainWindow(folder.path, f.name), nullptr);
        EXPECT_EQ(windowText(appState.mainWindow), std::string("Tevrano - ") + f.name);
        EXPECT_EQ(documentBytes(), f.text);
        EXPECT_EQ(closeMainWindow(), 0);

        Program program;
        ASSERT_TRUE(program.start(folder.path, "\"" + folder.file(f.name) + "\""));
        HWND window = program.findMainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(
            pumpUntil([&] { return windowText(window) == std::string("Tevrano - ") + f.name; }, 10000))
            << windowText(window);
        EXPECT_TRUE(answers(window));
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.wait(15000), 0u);
    }
}

}  // namespace
