#include "import/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "import/codepages.h"

#include "test_support.h"

namespace {

struct Loaded {
    bool ok = false;
    LoadFailure failure = LoadOk;
    std::string text;
};

Loaded load(const std::string& bytes, DocumentState& state, RtfConverter rtf = nullptr, void* rtfContext = nullptr) {
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    DocumentText text;
    Loaded result;
    result.ok = loadDocument(memoryDocumentFile(memory), state, rtf, rtfContext, text, &result.failure);
    if (result.ok) {
        EXPECT_EQ(text.text, text.textBlock);
        EXPECT_GT(text.textLength, 0u);
        result.text.assign(reinterpret_cast<const char*>(text.text), text.textLength);
    } else {
        EXPECT_EQ(text.textBlock, nullptr);
    }
    std::free(text.textBlock);
    return result;
}

const char kRussian1251[] = "\xCE\xED\xE0 \xEE\xF2\xEA\xF0\xFB\xEB\xE0 \xEE\xEA\xED\xEE\r\n\xE8 \xF3\xE2\xE8\xE4\xE5\xEB\xE0 "
                            "\xF1\xE0\xE4.\r\n";

TEST(LoadDocument, EmptyFileAndSpacesOnly) {
    for (const std::string& bytes : {std::string(), std::string(2048, ' ')}) {
        DocumentState state;
        state.documentFormat = HTML;
        state.formatFixed = bytes.empty();  // an empty file is TXT whatever was chosen
        state.documentEncoding = KOI8R;
        state.encodingChosen = true;
        Loaded r = load(bytes, state);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.text, "\r\n") << bytes.size();
        EXPECT_EQ(state.documentEncoding, ANSI);
        EXPECT_FALSE(state.encodingChosen);
        EXPECT_EQ(state.fileSize, bytes.size());
        if (bytes.empty()) {
            EXPECT_EQ(state.documentFormat, TXT);
        }
    }
}

TEST(LoadDocument, DetectsReflowsAndGuesses) {
    DocumentState state;
    Loaded r = load(kRussian1251, state);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(state.documentFormat, TXT);
    EXPECT_EQ(state.documentEncoding, ANSI);
    EXPECT_EQ(r.text, "\xCE\xED\xE0 \xEE\xF2\xEA\xF0\xFB\xEB\xE0 \xEE\xEA\xED\xEE \xE8 \xF3\xE2\xE8\xE4\xE5\xEB\xE0 "
                      "\xF1\xE0\xE4.\r\n");
    EXPECT_EQ(state.fileSize, sizeof kRussian1251 - 1);

    DocumentState html;
    r = load("<html><body><p>a &amp; b</p></body></html>", html);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(html.documentFormat, HTML);
    EXPECT_EQ(r.text, "    \r\n    a &amp; b\r\n    ");
}

TEST(LoadDocument, ChosenEncodingIsKeptOnce) {
    DocumentState state;
    state.documentEncoding = KOI8R;
    state.encodingChosen = true;
    ASSERT_TRUE(load(kRussian1251, state).ok);
    EXPECT_EQ(state.documentEncoding, KOI8R);
    EXPECT_FALSE(state.encodingChosen);
    ASSERT_TRUE(load(kRussian1251, state).ok);  // the next load guesses again
    EXPECT_EQ(state.documentEncoding, ANSI);

    // No encoding known (a record taken over from the sibling program): the guess runs all the same.
    state.documentEncoding = EncodingNone;
    state.encodingChosen = true;
    ASSERT_TRUE(load(kRussian1251, state).ok);
    EXPECT_EQ(state.documentEncoding, ANSI);
}

TEST(LoadDocument, FixedFormatSkipsDetection) {
    DocumentState state;
    state.documentFormat = HTML;
    state.formatFixed = true;
    Loaded r = load("first line\r\nsecond line\r\n", state);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(state.documentFormat, HTML);
    EXPECT_EQ(r.text, "    first line second line ");

    // The markup converter's last break carries from one load to the next.
    state.markupLastBreak = 0;
    ASSERT_TRUE(load("<p>a</p>", state).ok);
    EXPECT_EQ(state.markupLastBreak, 1);
    EXPECT_EQ(load("<p>b</p>", state).text, "    b\r\n    ");
}

struct RtfCall {
    int calls = 0;
    uint32_t capacity = 0;
    uint64_t fileSize = 0;
    std::string firstBytes;
    std::string plain;
};

uint32_t fakeControl(void* context, const DocumentFile& file, uint8_t* scratch, uint32_t capacity) {
    auto* call = static_cast<RtfCall*>(context);
    ++call->calls;
    call->capacity = capacity;
    call->fileSize = file.size;
    uint8_t head[6] = {};
    uint32_t got = file.read(file.context, 0, head, sizeof head);
    call->firstBytes.assign(reinterpret_cast<char*>(head), got);
    std::memcpy(scratch, call->plain.data(), call->plain.size());
    return uint32_t(call->plain.size());
}

TEST(LoadDocument, RtfGoesThroughTheCallersConverter) {
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1251 {\\par}}";
    DocumentState state;
    RtfCall call;
    call.plain = "\xCF\xE5\xF0\xE2\xFB\xE9\r\n\t\xC2\xF2\xEE\xF0\xEE\xE9  \r\n";
    Loaded r = load(rtf, state, fakeControl, &call);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(state.documentFormat, RTF);
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(call.capacity, rtf.size() + kBlockReserve);
    EXPECT_EQ(call.fileSize, rtf.size());
    EXPECT_EQ(call.firstBytes, "{\\rtf1");
    EXPECT_EQ(r.text, "    \xCF\xE5\xF0\xE2\xFB\xE9\r\n    \xC2\xF2\xEE\xF0\xEE\xE9\r\n");

    // Without a converter (no rich edit control) the document is one empty line.
    DocumentState bare;
    r = load(rtf, bare);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, "    \r\n");
}

uint32_t readNothing(void*, uint64_t, uint8_t*, uint32_t) { return 0; }

TEST(LoadDocument, TooLargeIsAFailureNotACrash) {
    for (uint64_t size : {uint64_t(5) << 30 | 123, uint64_t(UINT32_MAX) - kBlockReserve + 1}) {
        DocumentFile file;
        file.size = size;
        file.read = readNothing;
        DocumentState state;
        state.documentEncoding = KOI8R;
        state.encodingChosen = true;
        DocumentText text;
        LoadFailure failure = LoadOk;
        EXPECT_FALSE(loadDocument(file, state, nullptr, nullptr, text, &failure));
        EXPECT_EQ(failure, LoadTooLarge);
        EXPECT_EQ(text.textBlock, nullptr);
        EXPECT_EQ(state.fileSize, uint32_t(size));
        EXPECT_TRUE(state.encodingChosen);  // still chosen for the next attempt
        EXPECT_EQ(state.documentEncoding, KOI8R);
    }
}

// A file that gives fewer bytes than its size (shrunk, or a read error) is taken as far as it reads.
TEST(LoadDocument, ShortReadTakesWhatWasRead) {
    const std::string bytes = "abc.\r\ndef";
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    DocumentFile file = memoryDocumentFile(memory);
    file.size = 1000;
    DocumentState state;
    DocumentText text;
    ASSERT_TRUE(loadDocument(file, state, nullptr, nullptr, text, nullptr));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text.text), text.textLength), "abc. def");
    std::free(text.textBlock);
}

// The display text of a file's bytes, loaded with a fresh state as the open command does.
std::string displayOfBytes(const std::string& bytes, DocumentState& state) {
    Loaded r = load(bytes, state);
    EXPECT_TRUE(r.ok);
    uint32_t n = convertToDisplay(reinterpret_cast<uint8_t*>(&r.text[0]), uint32_t(r.text.size()),
                                  state.documentEncoding, state.documentFormat);
    return r.text.substr(0, n);
}

std::string displayOf(const char* path) {
    DocumentState state;
    return displayOfBytes(readCorpus(path), state);
}

struct CorpusCase {
    const char* path;
    DocumentFormat format;
    Encoding encoding;
};

// Every document of the corpus: detected, guessed, converted to display text; the results were
// checked by eye against the documents.
TEST(LoadDocument, Corpus) {
    const CorpusCase cases[] = {
#include "fixtures/import/corpus_expectations.inc"
    };
    for (const CorpusCase& c : cases) {
        std::string bytes = readCorpus(c.path);
        ASSERT_TRUE(!bytes.empty() || std::strstr(c.path, "empty")) << c.path;
        DocumentState state;
        Loaded r = load(bytes, state);
        ASSERT_TRUE(r.ok) << c.path;
        EXPECT_EQ(state.documentFormat, c.format) << c.path;
        EXPECT_EQ(state.documentEncoding, c.encoding) << c.path;
        std::string display = r.text;
        uint32_t n = convertToDisplay(reinterpret_cast<uint8_t*>(&display[0]), uint32_t(display.size()),
                                      state.documentEncoding, state.documentFormat);
        EXPECT_LE(n, display.size());
        if (std::getenv("TEVRANO_DUMP_CORPUS")) {
            std::string out = std::string(std::getenv("TEVRANO_DUMP_CORPUS")) + "/" +
                              std::string(c.path).substr(std::string(c.path).find('/') + 1) + ".display";
            FILE* f = std::fopen(out.c_str(), "wb");
            if (f) {
                std::fwrite(display.data(), 1, n, f);
                std::fclose(f);
            }
            std::printf("%s format %d encoding %d length %u\n", c.path, state.documentFormat,
                        state.documentEncoding, n);
        }
    }
}

// The same document in different code pages gives the same display text.
TEST(LoadDocument, CorpusCodePagesAgree) {
    const char* const pairs[][2] = {
        {"txt/vimtutor.ru.cp1251.crlf.txt", "txt/vimtutor.ru.cp866.crlf.txt"},
        {"txt/vimtutor.ru.koi8-r.txt", "txt/vimtutor.ru.utf-8.txt"},
        {"fb2/fbsample.fb2", "fb2/fbsample.koi8-r.fb2"},
        {"html/debian-faq-ru_basic-defs.ru.cp1251.html", "html/debian-faq-ru_basic-defs.ru.utf-8.html"},
    };
    for (const auto& pair : pairs) {
        std::string a = displayOf(pair[0]), b = displayOf(pair[1]);
        EXPECT_GT(a.size(), 1000u) << pair[0];
        EXPECT_TRUE(a == b) << pair[0] << " and " << pair[1];
    }
}

// The beginnings of a few display texts, checked by eye against the documents.
TEST(LoadDocument, CorpusDisplayTexts) {
    struct Case {
        const char* path;
        std::string start;
    };
    const Case cases[] = {
        // lib.ru layout: indented paragraphs, hard-wrapped lines joined.
        {"txt/fbsample_voina-i-mir.libru.cp1251.crlf.txt",
         "     ТОМ 1\r\n     ЧАСТЬ ПЕРВАЯ\r\n"
         "     На самом деле тут нет"},
        // FictionBook: the description is gone, the titles stand between empty lines.
        {"fb2/fbsample.fb2", "    \r\n    \r\n    ТОМ 1\r\n    \r\n    \r\n    ЧАСТЬ "
                             "ПЕРВАЯ\r\n    \r\n    На самом"},
        // The byte order mark is a character Windows-1251 lacks.
        {"odd/bom_mc.hint.ru.crlf.txt", "?Совет: "},
        // Code page 866 frame drawn with look-alikes.
        {"txt/vimtutor.ru.cp866.crlf.txt", "==="},
        {"odd/empty.txt", "\r\n"},
        {"odd/spaces-only.txt", "\r\n"},
    };
    for (const Case& c : cases) {
        std::string text = displayOf(c.path);
        EXPECT_EQ(text.substr(0, c.start.size()), c.start) << c.path;
    }
    EXPECT_EQ(displayOf("odd/spaces-only.txt").size(), 2u);
}

// Every plain text of the corpus with line ends of one form shows byte for byte the same with CR LF,
// LF and CR line ends, and is guessed the same. The two larger than the sample check that the layout
// hints of the shorter forms come from the lines of the CR LF form's sample.
TEST(LoadDocument, CorpusLineEndFormsAgree) {
    const char* const texts[] = {
        "txt/fbsample_voina-i-mir.libru.cp1251.crlf.txt", "txt/fortunes-ru_love.cp1251.crlf.txt",
        "txt/mc.hint.ru.cp1251.crlf.txt",                 "txt/vimtutor.ru.cp1251.crlf.txt",
        "txt/vimtutor.ru.cp866.crlf.txt",                 "odd/bom_mc.hint.ru.crlf.txt",
        "txt/vimtutor.ru.koi8-r.txt",                     "txt/vimtutor.ru.utf-8.txt",
        "txt/debian-faq-ru_basic-defs.fmt72.koi8-r.txt",  "odd/cr-only_fortunes-ru_haiku.koi8-r.txt",
    };
    for (const char* path : texts) {
        std::string bytes = readCorpus(path);
        // The CR LF form: LF and CR files have no CR LF, and each has only its own line end.
        std::string crlf = bytes;
        if (bytes.find("\r\n") == std::string::npos) {
            char own = bytes.find('\n') != std::string::npos ? '\n' : '\r';
            ASSERT_EQ(bytes.find(own == '\n' ? '\r' : '\n'), std::string::npos) << path;
            crlf.clear();
            for (char c : bytes) crlf += c == own ? std::string("\r\n") : std::string(1, c);
        }
        ASSERT_TRUE(onlyCrLf(crlf)) << path;
        DocumentState crlfState;
        std::string shown = displayOfBytes(crlf, crlfState);
        EXPECT_GT(std::count(shown.begin(), shown.end(), '\n'), 10) << path;
        for (const char* lineEnd : {"\n", "\r"}) {
            DocumentState state;
            EXPECT_TRUE(displayOfBytes(withLineEnds(crlf, lineEnd), state) == shown) << path << " " << int(lineEnd[0]);
            EXPECT_EQ(state.documentEncoding, crlfState.documentEncoding) << path;
        }
    }
}

}  // namespace
