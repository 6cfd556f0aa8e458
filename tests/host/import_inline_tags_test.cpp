// Inline tags in a book's text (emphasis, strong, links, spans, code): they part no words and join
// none, in HTML, FictionBook and an EPUB chapter alike, through the loader and the display conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../zip_writer.h"
#include "import/codepages.h"
#include "import/load_document.h"
#include "test_support.h"

namespace {

struct Shown {
    std::string raw;      // as the loader gives it
    std::string display;  // after the display conversion, as UTF-8
};

Shown show(const std::string& bytes) {
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    DocumentState state;
    RawText text;
    Shown shown;
    EXPECT_TRUE(loadDocument(memoryDocumentFile(memory), state, text, nullptr));
    if (!text.textBlock) return shown;
    shown.raw.assign(reinterpret_cast<const char*>(text.text), text.textLength);
    shown.display = displayUtf8(shown.raw, state.documentEncoding, state.documentFormat);
    std::free(text.textBlock);
    return shown;
}

// Paragraphs with inline tags at every side of the white space: before a tag, after it, inside it at
// either end, between two tags, nested, and across a line end. `plain` is the same text without them.
struct Paragraphs {
    std::string tagged, plain;
};

Paragraphs paragraphs(const char* emphasis, const char* strong) {
    std::string e = emphasis, s = strong;
    auto open = [](const std::string& name) { return "<" + name + ">"; };
    auto close = [](const std::string& name) { return "</" + name.substr(0, name.find(' ')) + ">"; };
    Paragraphs p;
    p.tagged = "<p>" + open(e) + u8"свободное" + close(e) + u8" используется в значении GNU.</p>\n" + "<p>" +
               u8"один из дистрибутивов" + open(s) + u8" операционной" + close(s) + " " + open(e) +
               u8"системы" + close(e) + " " + "<a href=\"x.html\">Linux</a>, " + open(s) + open(e) +
               u8"вложенные " + close(e) + close(s) + u8"слова.</p>\n" + "<p>(in the " + open(s) +
               "non-free" + close(s) + "\n" + open(s) + "contrib" + close(s) + " sections) " + open(e) + "a" +
               close(e) + open(e) + "b" + close(e) + ".</p>\n";
    p.plain = std::string("<p>") + u8"свободное используется в значении GNU.</p>\n" + "<p>" +
              u8"один из дистрибутивов операционной системы Linux, вложенные слова.</p>\n" +
              "<p>(in the non-free\ncontrib sections) ab.</p>\n";
    return p;
}

std::string html(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><head><title>t</title></head>\n<body>\n" +
           body + "</body></html>\n";
}

std::string fictionBook(const std::string& body) {
    return "<?xml version=\"1.0\" "
           "encoding=\"UTF-8\"?>\n<FictionBook><description><title-info/></description>\n"
           "<body><section>\n" +
           body + "</section></body></FictionBook>\n";
}

std::string epub(const std::string& chapter) {
    const std::string package =
        "<package><manifest><item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
        "<spine><itemref idref=\"c\"/></spine></package>";
    return makeZip({{"mimetype", "application/epub+zip", false},
                    {"META-INF/container.xml",
                     "<container><rootfiles><rootfile full-path=\"OPS/p.opf\"/></rootfiles></container>"},
                    {"OPS/p.opf", package},
                    {"OPS/c.xhtml", html(chapter)}})
        .bytes;
}

TEST(InlineTags, ShowTheTextAsWithoutThem) {
    struct Case {
        const char* what;
        std::string (*document)(const std::string&);
        Paragraphs text;
    };
    const Case cases[] = {
        {"HTML", html, paragraphs("em", "strong")},
        {"HTML, spans and code", html, paragraphs("span class=\"x\"", "code")},
        {"FictionBook", fictionBook, paragraphs("emphasis", "strong")},
        {"EPUB chapter", epub, paragraphs("i", "b")},
    };
    for (const Case& c : cases) {
        Shown tagged = show(c.document(c.text.tagged)), plain = show(c.document(c.text.plain));
        EXPECT_EQ(tagged.display, plain.display) << c.what;
        EXPECT_NE(plain.raw.find(u8"дистрибутивов операционной системы Linux, вложенные слова."),
                  std::string::npos)
            << c.what << ": " << plain.raw;
    }
}

// The corpus's Debian FAQ, as pandoc wrote it into a FictionBook and an EPUB, with its words apart.
TEST(InlineTags, CorpusBooksKeepTheirWordsApart) {
    for (const char* book : {"fb2/pandoc_debian-faq-ru.fb2", "epub/ru-debian-faq.pandoc.epub"}) {
        Shown shown = show(readCorpus(book));
        EXPECT_NE(shown.raw.find(u8"дистрибутивов операционной"), std::string::npos) << book;
        EXPECT_NE(shown.raw.find(u8"серверов-зеркал Debian"), std::string::npos) << book;
        EXPECT_NE(shown.raw.find("non-free and contrib"), std::string::npos) << book;
        EXPECT_EQ(shown.raw.find(u8"дистрибутивовоперационной"), std::string::npos) << book;
    }
}

}  // namespace
