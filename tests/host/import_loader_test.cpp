#include "import/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <cstring>
#include <string>
#include <vector>

#include "import/codepages.h"
#include "import/display_conversion.h"
#include "import/load_document.h"

#include "test_support.h"

namespace {

struct Loaded {
    bool ok = false;
    LoadFailure failure = LoadOk;
    std::string text;
};

Loaded load(const std::string& bytes, DocumentState& state) {
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    RawText text;
    Loaded result;
    result.ok = loadDocument(memoryDocumentFile(memory), state, text, &result.failure);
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

const char kRussian1251[] =
    "\xCE\xED\xE0 \xEE\xF2\xEA\xF0\xFB\xEB\xE0 \xEE\xEA\xED\xEE\r\n\xE8 \xF3\xE2\xE8\xE4\xE5\xEB\xE0 "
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
    EXPECT_EQ(r.text,
              "\xCE\xED\xE0 \xEE\xF2\xEA\xF0\xFB\xEB\xE0 \xEE\xEA\xED\xEE \xE8 \xF3\xE2\xE8\xE4\xE5\xEB\xE0 "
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

// RTF is read by the program's reader, and its paragraphs laid out: indents, tabs as four spaces, no
// trailing spaces. A document whose text is empty is one empty line.
TEST(LoadDocument, RtfIsReadAndLaidOut) {
    struct Case {
        const char* name;
        std::string rtf, text;
    };
    const Case cases[] = {
        {"two paragraphs",
         "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'e5\\'f0\\'e2\\'fb\\'e9\\par\\tab \\'c2\\'f2\\'ee\\'f0\\'ee\\'e9 "
         " \\par}",
         u8"    Первый\r\n    Второй"},
        {"no text", "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\par}", "    \r\n"},
        {"only the signature", "{\\rtf1", "    \r\n"},
    };
    for (const Case& c : cases) {
        DocumentState state;
        Loaded r = load(c.rtf, state);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(state.documentFormat, RTF) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(state.documentEncoding, UTF8) << c.name;
    }
    // The text of an RTF is the reader's, UTF-8: neither guessed nor read in an encoding chosen for it
    // (a record written before stores the guess, and the document opens as ever).
    for (int32_t encoding : {ANSI, ASCII, KOI8R, UTF8}) {
        DocumentState state;
        state.documentEncoding = encoding;
        state.encodingChosen = true;
        EXPECT_EQ(load(cases[0].rtf, state).text, cases[0].text) << encoding;
        EXPECT_EQ(state.documentEncoding, UTF8) << encoding;
        EXPECT_FALSE(state.encodingChosen);
    }
    // Chosen as RTF, a plain text is read by the RTF rules all the same.
    DocumentState chosen;
    chosen.documentFormat = RTF;
    chosen.formatFixed = true;
    EXPECT_EQ(load("one\\par two", chosen).text, "    one\r\n    two");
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
        RawText text;
        LoadFailure failure = LoadOk;
        EXPECT_FALSE(loadDocument(file, state, text, &failure));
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
    RawText text;
    ASSERT_TRUE(loadDocument(file, state, text, nullptr));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text.text), text.textLength), "abc. def");
    std::free(text.textBlock);
}

// The display text of a file's bytes (as UTF-8), loaded with a fresh state as the open command does.
std::string displayOfBytes(const std::string& bytes, DocumentState& state) {
    Loaded r = load(bytes, state);
    EXPECT_TRUE(r.ok);
    return displayUtf8(r.text, state.documentEncoding, state.documentFormat);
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
        std::u16string display(r.text.size() + 1, u'\0');
        auto n = convertToDisplay(reinterpret_cast<const uint8_t*>(r.text.data()), uint32_t(r.text.size()),
                                  state.documentEncoding, state.documentFormat, &display[0]);
        EXPECT_LE(n, r.text.size());
        if (std::getenv("TEVRANO_DUMP_CORPUS")) {
            std::string out = std::string(std::getenv("TEVRANO_DUMP_CORPUS")) + "/" +
                              std::string(c.path).substr(std::string(c.path).find('/') + 1) + ".display";
            FILE* f = std::fopen(out.c_str(), "wb");
            if (f) {
                std::fwrite(display.data(), sizeof(char16_t), n, f);  // UTF-16LE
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
        {"txt/fbsample_voina-i-mir.libru.cp1251.crlf.txt", u8"     ТОМ 1\r\n     ЧАСТЬ ПЕРВАЯ\r\n"
                                                           u8"     На самом деле тут нет"},
        // FictionBook: the description is gone, the titles stand between empty lines.
        {"fb2/fbsample.fb2", u8"    \r\n    \r\n    ТОМ 1\r\n    \r\n    \r\n    ЧАСТЬ "
                             u8"ПЕРВАЯ\r\n    \r\n    На самом"},
        // The byte-order mark is gone.
        {"odd/bom_mc.hint.ru.crlf.txt", u8"Совет: "},
        // The frame of the code page 866 text.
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
        "txt/fbsample_voina-i-mir.libru.cp1251.crlf.txt",
        "txt/fortunes-ru_love.cp1251.crlf.txt",
        "txt/mc.hint.ru.cp1251.crlf.txt",
        "txt/vimtutor.ru.cp1251.crlf.txt",
        "txt/vimtutor.ru.cp866.crlf.txt",
        "odd/bom_mc.hint.ru.crlf.txt",
        "txt/vimtutor.ru.koi8-r.txt",
        "txt/vimtutor.ru.utf-8.txt",
        "txt/debian-faq-ru_basic-defs.fmt72.koi8-r.txt",
        "odd/cr-only_fortunes-ru_haiku.koi8-r.txt",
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
            EXPECT_TRUE(displayOfBytes(withLineEnds(crlf, lineEnd), state) == shown)
                << path << " " << int(lineEnd[0]);
            EXPECT_EQ(state.documentEncoding, crlfState.documentEncoding) << path;
        }
    }
}

std::string recoded(const std::string& text, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, iconv_t(-1)) << from << " to " << to;
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    char* o = &out[0];
    size_t inLeft = text.size(), outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), size_t(-1)) << from << " to " << to;
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// A UTF-16 file, little- or big-endian, is the document its text is and shows as its UTF-8 twin does,
// marked UTF-8. iconv makes the twins.
TEST(LoadDocument, Utf16ShowsAsItsUtf8Twin) {
    const std::string amur = readCorpus("odd/utf-16le-bom_fortunes-ru_amur.txt");
    const std::string amurUtf8 = recoded(amur.substr(2), "UTF-16LE", "UTF-8");
    const std::string fb2 = readCorpus("fb2/fbsample.fb2");
    struct Case {
        const char* name;
        std::string utf16, twin;
        DocumentFormat format;
    };
    const Case cases[] = {
        {"corpus UTF-16LE text", amur, amurUtf8, TXT},
        {"the same text in UTF-16BE", "\xFE\xFF" + recoded(amurUtf8, "UTF-8", "UTF-16BE"), amurUtf8, TXT},
        {"a UTF-16LE FictionBook", "\xFF\xFE" + recoded(fb2, "UTF-8", "UTF-16LE"), fb2, FB2},
        {"a character outside the first plane",
         "\xFF\xFE" + recoded(u8"Привет, \U0001F600 мир", "UTF-8", "UTF-16LE"), u8"Привет, \U0001F600 мир",
         TXT},
    };
    for (const Case& c : cases) {
        DocumentState twinState, state;
        std::string twinShown = displayOfBytes(c.twin, twinState);
        // Whatever was chosen or recorded before, the mark decides.
        state.documentEncoding = KOI8R;
        state.encodingChosen = true;
        std::string shown = displayOfBytes(c.utf16, state);
        EXPECT_GT(shown.size(), 5u) << c.name;
        EXPECT_TRUE(shown == twinShown) << c.name;
        EXPECT_EQ(state.documentFormat, c.format) << c.name;
        EXPECT_EQ(twinState.documentFormat, c.format) << c.name;
        EXPECT_EQ(state.documentEncoding, UTF8) << c.name;
        EXPECT_FALSE(state.encodingChosen) << c.name;
        EXPECT_EQ(state.fileSize, c.utf16.size()) << c.name << ": the record's size is the file's";
    }
}

// A UTF-8 mark is dropped and makes the text UTF-8 without a guess; an encoding chosen by the user or
// kept in the document's record still wins. A file of nothing but its mark is one empty line.
TEST(LoadDocument, Utf8MarkSettlesTheEncoding) {
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string bytes;
        int32_t chosen;  // EncodingNone: nothing chosen
        std::string text;
        int32_t encoding;
    };
    const Case cases[] = {
        {"English text, no guess", mark + "plain text", EncodingNone, "plain text", UTF8},
        {"without the mark the guess decides", "plain text", EncodingNone, "plain text", ASCII},
        {"a chosen encoding wins", mark + "plain text", KOI8R, "plain text", KOI8R},
        {"a mark in the middle is a character, of well-formed UTF-8", "a" + mark, EncodingNone, "a" + mark,
         UTF8},
        {"only the mark", mark, EncodingNone, "\r\n", UTF8},
        {"a UTF-16 mark alone", "\xFF\xFE", EncodingNone, "\r\n", UTF8},
        {"a cut UTF-16 unit", "\xFE\xFF\x04", EncodingNone, "\xEF\xBF\xBD", UTF8},
        {"mark and spaces", mark + "   ", EncodingNone, "\r\n", UTF8},
        {"a cut mark is text", "\xEF\xBB", EncodingNone, "\xEF\xBB", ASCII},
    };
    for (const Case& c : cases) {
        DocumentState state;
        if (c.chosen != EncodingNone) {
            state.documentEncoding = c.chosen;
            state.encodingChosen = true;
        }
        Loaded r = load(c.bytes, state);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(state.documentEncoding, c.encoding) << c.name;
        EXPECT_EQ(state.documentFormat, TXT) << c.name;
        EXPECT_EQ(state.fileSize, c.bytes.size()) << c.name;
    }

    // The mark goes before format detection, for every format.
    DocumentState html;
    Loaded r = load(mark + "<html><body><p>x</p></body></html>", html);
    EXPECT_EQ(html.documentFormat, HTML);
    EXPECT_EQ(html.documentEncoding, UTF8);
    EXPECT_EQ(r.text, "    \r\n    x\r\n    ");

    // The RTF reader reads the file after its mark, and gives UTF-8 text back whatever the file was.
    const std::string russian =
        "{\\rtf1\\ansicpg1251 \\'cf\\'e5\\'f0\\'e2\\'fb\\'e9 \\'ee\\'f2\\'e2\\'e5\\'f2}";
    DocumentState rtf, unmarked;
    Loaded plain = load(russian, unmarked);
    r = load(mark + russian, rtf);
    EXPECT_EQ(rtf.documentFormat, RTF);
    EXPECT_EQ(plain.text, u8"    Первый ответ");
    EXPECT_EQ(r.text, plain.text);
    EXPECT_EQ(rtf.documentEncoding, UTF8);
    EXPECT_EQ(unmarked.documentEncoding, UTF8);
}

// The text of `bytes` in `from` recoded to `to`; characters `to` lacks are transliterated or left
// out, and an input cut off at its end is taken as far as it goes.
std::string recodedLoosely(const std::string& bytes, const char* from, const char* to) {
    iconv_t cd = iconv_open((std::string(to) + "//TRANSLIT").c_str(), from);
    EXPECT_NE(cd, iconv_t(-1)) << from << " to " << to;
    std::string out;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft) {
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (r == size_t(-1) && errno == EILSEQ) {
            ++in;
            --inLeft;
        } else if (r == size_t(-1) && errno == EINVAL) {
            break;
        }
    }
    iconv_close(cd);
    return out;
}

// Every Russian document of the corpus, in each of the four code pages, is guessed as the two-byte
// test and the ranking alone guess it; and no text in a single-byte code page is well-formed UTF-8,
// which is why the validity test cannot change their guess.
TEST(LoadDocument, CorpusGuessesKeepTheirResults) {
    struct Document {
        const char* path;
        const char* encoding;  // iconv's name
        size_t skip;           // bytes of a mark
    };
    const Document documents[] = {
        {"txt/debian-faq-ru_basic-defs.fmt72.koi8-r.txt", "KOI8-R", 0},
        {"txt/fbsample_voina-i-mir.libru.cp1251.crlf.txt", "CP1251", 0},
        {"txt/fortunes-ru_love.cp1251.crlf.txt", "CP1251", 0},
        {"txt/mc.hint.ru.cp1251.crlf.txt", "CP1251", 0},
        {"txt/vimtutor.ru.cp1251.crlf.txt", "CP1251", 0},
        {"txt/vimtutor.ru.cp866.crlf.txt", "CP866", 0},
        {"txt/vimtutor.ru.koi8-r.txt", "KOI8-R", 0},
        {"txt/vimtutor.ru.utf-8.txt", "UTF-8", 0},
        {"html/debian-faq-ru_basic-defs.ru.cp1251.html", "CP1251", 0},
        {"html/debian-faq-ru_basic-defs.ru.utf-8.html", "UTF-8", 0},
        {"html/libreoffice-help-ru_text_nav_keyb.html", "UTF-8", 0},
        {"html/maint-guide-ru_first.ru.html", "UTF-8", 0},
        {"fb2/fbsample.fb2", "UTF-8", 0},
        {"fb2/fbsample.koi8-r.fb2", "KOI8-R", 0},
        {"fb2/pandoc_debian-faq-ru.fb2", "UTF-8", 0},
        {"odd/bom_mc.hint.ru.crlf.txt", "UTF-8", 3},
        {"odd/comment-with-gt_ubuntu-packaging-guide-ru_fixing-a-bug.html", "UTF-8", 0},
        {"odd/cr-only_fortunes-ru_haiku.koi8-r.txt", "KOI8-R", 0},
        {"odd/script-and-style_pandoc-dzslides_debian-faq-ru.html", "UTF-8", 0},
        {"odd/truncated_fbsample.fb2", "UTF-8", 0},
        {"odd/utf-16le-bom_fortunes-ru_amur.txt", "UTF-16", 0},
    };
    const struct {
        const char* name;
        Encoding encoding;
    } targets[] = {{"CP1251", ANSI}, {"CP866", ASCII}, {"KOI8-R", KOI8R}, {"UTF-8", UTF8}};
    for (const Document& d : documents) {
        std::string utf8 = recodedLoosely(readCorpus(d.path).substr(d.skip), d.encoding, "UTF-8");
        ASSERT_GT(utf8.size(), 300u) << d.path;
        for (const auto& target : targets) {
            std::string bytes = recodedLoosely(utf8, "UTF-8", target.name);
            DocumentState state;
            Loaded r = load(bytes, state);
            ASSERT_TRUE(r.ok) << d.path << " in " << target.name;
            EXPECT_EQ(state.documentEncoding, twoByteTestAndRanking(r.text))
                << d.path << " in " << target.name;
            EXPECT_EQ(state.documentEncoding, target.encoding) << d.path << " in " << target.name;
            uint32_t forms = 0;
            if (target.encoding != UTF8) {
                const auto* text = reinterpret_cast<const uint8_t*>(r.text.data());
                EXPECT_FALSE(isWellFormedUtf8(text, uint32_t(r.text.size()), forms))
                    << d.path << " in " << target.name;
            }
        }
    }
}

// An English UTF-8 text whose only characters above 7F are typographic punctuation is UTF-8 now, and
// shows its quotes, dashes and ellipses as Windows-1251 has them.
TEST(LoadDocument, EnglishUtf8WithTypographicPunctuation) {
    const std::string bytes =
        readFile(std::string(TEVRANO_FIXTURES_DIR) + "/import/english_typographic.utf-8.txt");
    ASSERT_GT(bytes.size(), 500u);
    DocumentState state;
    Loaded r = load(bytes, state);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(twoByteTestAndRanking(r.text), ASCII) << "the two-byte test alone missed it";
    EXPECT_EQ(state.documentEncoding, UTF8);
    std::string shown = displayOfBytes(bytes, state);
    const std::string quoted = u8"“We’ll have to finish it tomorrow,” she said", dash = u8"landing — slow",
                      ellipsis = u8"empty… or nearly";
    EXPECT_NE(shown.find(quoted), std::string::npos) << shown;
    EXPECT_NE(shown.find(dash), std::string::npos);
    EXPECT_NE(shown.find(ellipsis), std::string::npos);
}

}  // namespace
