#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../zip_writer.h"
#include "import/containers/book_contents.h"
#include "import/containers/zip.h"
#include "import/contents.h"
#include "import/load_document.h"
#include "test_support.h"

namespace {

struct Chapter {
    uint8_t level;
    std::string title;  // the label, or the title's text with its line ends as "|"
    std::string text;   // the raw text at the chapter's start, as long as the title
};

struct Loaded {
    std::string raw;
    std::vector<Chapter> chapters;
};

Loaded loadWithContents(const std::string& bytes, const char* name = "") {
    MemoryDocument m{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    DocumentState state;
    std::strncpy(state.documentName, name, sizeof state.documentName - 1);
    Contents contents;
    state.contents = &contents;
    RawText text;
    Loaded loaded;
    EXPECT_TRUE(loadDocument(memoryDocumentFile(m), state, text, nullptr));
    EXPECT_TRUE(contents.finished);
    loaded.raw.assign(reinterpret_cast<const char*>(text.text), text.textLength);
    for (uint32_t i = 0; i < contents.count; i++) {
        const ContentsEntry& e = contents.entries[i];
        uint32_t start = contentsStart(contents, i);
        std::string title = e.label != kNoLabel
                                ? std::string(contents.labels + e.label)
                                : loaded.raw.substr(start, contentsTitleEnd(contents, i) - start);
        for (char& c : title)
            if (c == '\r' || c == '\n') c = '|';
        loaded.chapters.push_back({e.level, title, loaded.raw.substr(start, title.size())});
    }
    std::free(text.textBlock);
    releaseContents(contents);
    return loaded;
}

TEST(Contents, FictionBookSections) {
    Loaded book = loadWithContents(readCorpus("fb2/fbsample.fb2"));
    // The sections of the main body with their nesting; the body of notes gives none.
    const std::vector<std::pair<int, std::string>> first = {
        {1, "\xD0\xA7\xD0\x90\xD0\xA1\xD0\xA2\xD0\xAC \xD0\x9F\xD0\x95\xD0\xA0\xD0\x92\xD0\x90\xD0\xAF"},
        {2, "I"},
        {2, "\xD0\xAD\xD1\x82\xD0\xBE \xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80 "
            "\xD0\xB3\xD0\xBB\xD1\x83\xD0\xB1\xD0\xBE\xD0\xBA\xD0\xBE "
            "\xD0\xB2\xD0\xBB\xD0\xBE\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xBD\xD1\x8B\xD1\x85 "
            "\xD1\x87\xD0\xB0\xD1\x81\xD1\x82\xD0\xB5\xD0\xB9"},
        {3, "\xD0\xA0\xD1\x8B\xD0\xB1\xD0\xB0 (1.I)"},
    };
    ASSERT_EQ(book.chapters.size(), 20u);
    for (size_t i = 0; i < first.size(); i++) {
        EXPECT_EQ(book.chapters[i].level, first[i].first) << i;
        EXPECT_EQ(book.chapters[i].title, first[i].second) << i;
    }
    std::string levels;
    for (const Chapter& c : book.chapters) levels += char('0' + c.level);
    EXPECT_EQ(levels.substr(0, 12), "122333344456");
    for (const Chapter& c : book.chapters) EXPECT_EQ(c.text, c.title.substr(0, c.text.size()));
    // Zipped, the same.
    EXPECT_EQ(loadWithContents(readCorpus("zip/fbsample.fb2.zip")).chapters.size(), 20u);
    // The main body as an FB3 book's body: the same chapters, each by its title's first line.
    std::string fb2 = readCorpus("fb2/fbsample.fb2");
    size_t open = fb2.find("<body>"), close = fb2.find("</body>", open);
    ASSERT_NE(close, std::string::npos);
    std::string fb3 =
        makeZip({{"[Content_Types].xml", "<Types/>"},
                 {"_rels/.rels", "<Relationships><Relationship Id=\"r0\" Type=\"http://www.fictionbook.org/"
                                 "FictionBook3/relationships/Book\" Target=\"/fb3/description.xml\"/>"
                                 "</Relationships>"},
                 {"fb3/description.xml", "<fb3-description/>"},
                 {"fb3/_rels/description.xml.rels",
                  "<Relationships><Relationship Id=\"r1\" Type=\"http://www.fictionbook.org/FictionBook3/"
                  "relationships/body\" Target=\"body.xml\"/></Relationships>"},
                 {"fb3/body.xml", "<?xml version=\"1.0\"?><fb3-body>" +
                                      fb2.substr(open + 6, close - open - 6) + "</fb3-body>"}})
            .bytes;
    Loaded third = loadWithContents(fb3);
    ASSERT_EQ(third.chapters.size(), book.chapters.size());
    for (size_t i = 0; i < book.chapters.size(); i++) {
        std::string line = book.chapters[i].title.substr(0, book.chapters[i].title.find('|'));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        EXPECT_EQ(third.chapters[i].title, line) << i;
        EXPECT_EQ(third.chapters[i].text, line) << i;
        EXPECT_EQ(third.chapters[i].level, book.chapters[i].level) << i;
    }
}

TEST(Contents, BookNavigation) {
    struct Case {
        const char* path;
        size_t count;
        size_t probe;
        uint8_t level;
        const char* title;
    } cases[] = {
        {"epub/moby-dick.epub", 141, 4, 1, "Chapter 1. Loomings."},
        {"epub/wasteland.epub", 6, 1, 1, "II. A GAME OF CHESS"},  // fragments of one document
        {"epub/childrens-literature.epub", 22, 4, 4, "I. The Rabbi and the Diadem"},
        {"epub/hefty-water.epub", 4, 2, 2, "The Source"},
    };
    for (const Case& c : cases) {
        Loaded book = loadWithContents(readCorpus(c.path));
        ASSERT_EQ(book.chapters.size(), c.count) << c.path;
        EXPECT_EQ(book.chapters[c.probe].level, c.level) << c.path;
        EXPECT_EQ(book.chapters[c.probe].title, c.title) << c.path;
    }
    // The targets are where their titles stand in the text (letter case and numbering aside).
    Loaded moby = loadWithContents(readCorpus("epub/moby-dick.epub"));
    for (size_t i = 4; i < moby.chapters.size() - 5; i++)
        EXPECT_EQ(moby.chapters[i].text, moby.chapters[i].title) << i;
    Loaded waste = loadWithContents(readCorpus("epub/wasteland.epub"));
    for (const Chapter& c : waste.chapters) EXPECT_EQ(c.text, c.title);
    uint32_t previous = 0;
    for (const Chapter& c : waste.chapters) {
        uint32_t at = uint32_t(waste.raw.find(c.title));
        EXPECT_GT(at, previous);
        previous = at;
    }
}

// The members of a zip archive, in order.
std::vector<ZipMemberToWrite> membersOf(const std::string& archive) {
    std::vector<ZipMemberToWrite> members;
    MemoryDocument m{reinterpret_cast<const uint8_t*>(archive.data()), archive.size()};
    DocumentFile file = memoryDocumentFile(m);  // the archive keeps its address
    ZipArchive zip;
    EXPECT_EQ(openZip(file, zip), ZipOk);
    for (uint32_t i = 0; i < zip.count; i++) {
        uint8_t* bytes = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(readZipEntry(zip, i, 1u << 24, &bytes, &size), ZipOk);
        ZipMemberToWrite member;
        member.name.assign(reinterpret_cast<const char*>(zip.entries[i].name), zip.entries[i].nameLength);
        member.bytes.assign(reinterpret_cast<const char*>(bytes), size);
        member.deflate = member.name != "mimetype";
        std::free(bytes);
        members.push_back(member);
    }
    closeZip(zip);
    return members;
}

TEST(Contents, BookNcxWithoutNav) {
    // The Russian book with the nav property taken off its manifest: the NCX is read instead.
    std::vector<ZipMemberToWrite> members = membersOf(readCorpus("epub/ru-debian-faq.pandoc.epub"));
    for (ZipMemberToWrite& m : members) {
        size_t at = m.bytes.find(" properties=\"nav\"");
        if (m.name.size() > 4 && m.name.substr(m.name.size() - 4) == ".opf" && at != std::string::npos)
            m.bytes.erase(at, 17);
    }
    Loaded withNcx = loadWithContents(makeZip(members).bytes);
    Loaded withNav = loadWithContents(readCorpus("epub/ru-debian-faq.pandoc.epub"));
    // "Часто задаваемые вопросы о Debian GNU/Linux", the title page and the one chapter.
    const std::string title =
        "\xD0\xA7\xD0\xB0\xD1\x81\xD1\x82\xD0\xBE "
        "\xD0\xB7\xD0\xB0\xD0\xB4\xD0\xB0\xD0\xB2\xD0\xB0\xD0\xB5\xD0\xBC\xD1\x8B\xD0\xB5 "
        "\xD0\xB2\xD0\xBE\xD0\xBF\xD1\x80\xD0\xBE\xD1\x81\xD1\x8B \xD0\xBE Debian GNU/Linux";
    ASSERT_EQ(withNcx.chapters.size(), 2u);
    EXPECT_EQ(withNcx.chapters[0].title, title);
    EXPECT_EQ(withNcx.chapters[1].title, title);
    // The chapter's fragment lands where the nav's does: on the heading with that id.
    ASSERT_EQ(withNav.chapters.size(), 1u);
    EXPECT_EQ(withNcx.chapters[1].text, withNav.chapters[0].text);
    EXPECT_EQ(withNav.chapters[0].text, title);
}

// A book of one document, a.xhtml, with the manifest items and the navigation given.
std::string smallBook(const std::string& items, const std::string& spineAttributes, const std::string& nav) {
    const std::string container = "<?xml version=\"1.0\"?><container><rootfiles><rootfile "
                                  "full-path=\"B/p.opf\"/></rootfiles></container>";
    const std::string package = "<package><manifest>"
                                "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>" +
                                items + "</manifest><spine" + spineAttributes +
                                "><itemref idref=\"a\"/></spine></package>";
    const std::string document = "<html><body><h1 id=\"x\">One</h1><p>Text.</p><h2 id=\"y\">Two</h2>"
                                 "<p id=\"x\">Again.</p></body></html>";
    return makeZip({{"mimetype", "application/epub+zip", false},
                    {"META-INF/container.xml", container},
                    {"B/p.opf", package},
                    {"B/a.xhtml", document},
                    {"B/nav.xhtml", nav},
                    {"B/toc.ncx", "<ncx><navMap><navPoint><navLabel><text>From the NCX</text></navLabel>"
                                  "<content src=\"a.xhtml#y\"/></navPoint></navMap></ncx>"},
                    {"B/other.ncx", "<ncx><navMap><navPoint><navLabel><text>From the other</text></navLabel>"
                                    "<content src=\"a.xhtml\"/></navPoint></navMap></ncx>"}})
        .bytes;
}

TEST(Contents, BookNavigationChosenAndPlaced) {
    const std::string nav = "<html><body><nav epub:type=\"toc\"><ol><li><a href=\"a.xhtml#y\">Second</a></li>"
                            "<li><a href=\"a.xhtml#x\">First</a></li><li><a href=\"a.xhtml#x\">Again</a></li>"
                            "</ol></nav></body></html>";
    const std::string navItem = "<item id=\"n\" href=\"nav.xhtml\" properties=\"scripted nav\" "
                                "media-type=\"application/xhtml+xml\"/>";
    const std::string ncxItems =
        "<item id=\"t\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
        "<item id=\"o\" href=\"other.ncx\" media-type=\"application/x-dtbncx+xml\"/>";
    struct Case {
        std::string items, spine;
        std::vector<std::string> titles;
    } cases[] = {
        // The nav wins over any NCX; its entries in its order, an id written twice placed at its first.
        {ncxItems + navItem, " toc=\"o\"", {"Second", "First", "Again"}},
        // Without one, the NCX the spine names, else the first of the NCX type.
        {ncxItems, " toc=\"o\"", {"From the other"}},
        {ncxItems, "", {"From the NCX"}},
        // Without any, the document's headings.
        {"", " toc=\"t\"", {"One", "Two"}},
    };
    for (const Case& c : cases) {
        Loaded book = loadWithContents(smallBook(c.items, c.spine, nav));
        ASSERT_EQ(book.chapters.size(), c.titles.size()) << c.items << c.spine;
        for (size_t i = 0; i < c.titles.size(); i++)
            EXPECT_EQ(book.chapters[i].title, c.titles[i]) << c.items;
    }
    Loaded placed = loadWithContents(smallBook(navItem, "", nav));
    ASSERT_EQ(placed.chapters.size(), 3u);
    EXPECT_EQ(placed.chapters[0].text.substr(0, 3), "Two");
    EXPECT_EQ(placed.chapters[1].text.substr(0, 3), "One");
    EXPECT_EQ(placed.chapters[2].text.substr(0, 3), "One");
    // A navigation that names no document of the spine places nothing: the headings stand.
    Loaded elsewhere =
        loadWithContents(smallBook(navItem, "",
                                   "<html><body><nav epub:type=\"toc\"><ol><li><a "
                                   "href=\"b.xhtml#x\">Elsewhere</a></li></ol></nav></body></html>"));
    ASSERT_EQ(elsewhere.chapters.size(), 2u);
    EXPECT_EQ(elsewhere.chapters[0].title, "One");
    EXPECT_EQ(elsewhere.chapters[1].title, "Two");
}

TEST(Contents, HtmlHeadings) {
    Loaded page = loadWithContents(readCorpus("html/maint-guide-ru_first.ru.html"));
    ASSERT_EQ(page.chapters.size(), 9u);
    EXPECT_EQ(page.chapters[0].level, 1);
    EXPECT_EQ(page.chapters[0].title, "\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 2. "
                                      "\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD1\x8B\xD0\xB5 "
                                      "\xD1\x88\xD0\xB0\xD0\xB3\xD0\xB8");
    for (size_t i = 1; i < page.chapters.size(); i++) {
        EXPECT_EQ(page.chapters[i].level, 2) << i;
        EXPECT_EQ(page.chapters[i].title.substr(0, 4), "2." + std::to_string(i) + ".") << i;
    }
    // h4 and deeper are no chapters; nor is a title inside the head.
    Loaded small = loadWithContents(
        "<html><head><title>T</title></head><body><h1>One</h1><p>a</p><h4>Four</h4><h2 id=x>Two</h2>"
        "<h3>\r\n  </h3><h3>Three</h3></body></html>");
    ASSERT_EQ(small.chapters.size(), 3u);
    EXPECT_EQ(small.chapters[0].title, "One");
    EXPECT_EQ(small.chapters[1].title, "Two");
    EXPECT_EQ(small.chapters[1].level, 2);
    EXPECT_EQ(small.chapters[2].title, "Three");
    EXPECT_EQ(small.chapters[2].level, 3);
}

TEST(Contents, OfficeAndMarkdownHeadings) {
    // The headings the readers of DOCX, ODT and Markdown find are the contents' entries, the same
    // chapters in each twin of one page.
    const char* twins[] = {"docx/pandoc_debian-faq-ru_basic-defs.docx",
                           "odt/pandoc_debian-faq-ru_basic-defs.odt",
                           "md/pandoc_debian-faq-ru_basic-defs.md"};
    std::vector<Chapter> first;
    for (const char* path : twins) {
        Loaded loaded = loadWithContents(readCorpus(path), std::strrchr(path, '/') + 1);
        ASSERT_FALSE(loaded.chapters.empty()) << path;
        for (const Chapter& c : loaded.chapters) EXPECT_EQ(c.text, c.title) << path;
        if (first.empty()) {
            first = loaded.chapters;
            continue;
        }
        ASSERT_EQ(loaded.chapters.size(), first.size()) << path;
        for (size_t i = 0; i < first.size(); i++) {
            EXPECT_EQ(loaded.chapters[i].title, first[i].title) << path << " " << i;
            EXPECT_EQ(loaded.chapters[i].level, first[i].level) << path << " " << i;
        }
    }
}

TEST(Contents, RtfOutlineLevels) {
    // What each writer marks with an outline level, besides its style sheet: LibreOffice the page's
    // headings, Word a heading 1 and a heading 2 (and a heading 3 in a table's cell, which is none).
    Loaded faq = loadWithContents(readCorpus("rtf/lo_debian-faq-ru_basic-defs.rtf"));
    ASSERT_EQ(faq.chapters.size(), 8u);
    EXPECT_EQ(faq.chapters[0].level, 1);
    for (size_t i = 1; i < faq.chapters.size(); i++) {
        EXPECT_EQ(faq.chapters[i].level, 2) << i;
        EXPECT_EQ(faq.chapters[i].title.substr(4, 4), "1." + std::to_string(i) + ".")
            << faq.chapters[i].title;
    }
    Loaded word = loadWithContents(readCorpus("rtf/rtf2text_sample.rtf"));
    ASSERT_EQ(word.chapters.size(), 2u);
    EXPECT_EQ(word.chapters[0].title, "    It is an example test rtf-file to RTF2XML bean for testing");
    EXPECT_EQ(word.chapters[0].level, 1);
    EXPECT_EQ(word.chapters[1].title, "    Font size 22, plain text.");
    EXPECT_EQ(word.chapters[1].level, 2);
    // Each at its paragraph in the text, its line breaks its own; a level holds in its group until
    // \pard; body text (level 9), blank headings and a table's paragraphs are none.
    Loaded small =
        loadWithContents("{\\rtf1\\ansi Intro\\par\\pard\\outlinelevel0 Part\\line one\\par\\pard Body\\par"
                         "{\\pard\\outlinelevel2 Deep\\par}After\\par\\pard\\outlinelevel9 Body too\\par"
                         "\\pard\\outlinelevel1  \\par\\pard\\intbl\\outlinelevel1 Cell\\cell\\row"
                         "\\pard\\outlinelevel1\\tab Last}");
    ASSERT_EQ(small.chapters.size(), 3u) << small.raw;
    EXPECT_EQ(small.chapters[0].title, "    Part||    one");
    EXPECT_EQ(small.chapters[0].text, "    Part\r\n    one");
    EXPECT_EQ(small.chapters[0].level, 1);
    EXPECT_EQ(small.chapters[1].title, "    Deep");
    EXPECT_EQ(small.chapters[1].level, 3);
    EXPECT_EQ(small.chapters[2].title, "    Last");
    EXPECT_EQ(small.chapters[2].level, 2);
    for (size_t i = 1; i < small.chapters.size(); i++)
        EXPECT_EQ(small.chapters[i].text, small.chapters[i].title);
    for (const Chapter& c : faq.chapters) EXPECT_EQ(c.text, c.title);
    EXPECT_TRUE(loadWithContents(readCorpus("rtf/la_dame.rtf")).chapters.empty());
}

TEST(Contents, PlainTextChapterLines) {
    // Windows-1251: "Глава 1", "ГЛАВА II. Ночь", "Часть первая", and lines that only look like them.
    const std::string glava = "\xC3\xEB\xE0\xE2\xE0", GLAVA = "\xC3\xCB\xC0\xC2\xC0";
    const std::string chast = "\xD7\xE0\xF1\xF2\xFC \xEF\xE5\xF0\xE2\xE0\xFF";
    std::string text = glava + " 1\r\n\r\nIt was a dark night and the wind blew from the sea.\r\n\r\n" +
                       GLAVA + " II. \xCD\xEE\xF7\xFC\r\n\r\nMorning came.\r\n\r\n" + glava +
                       " 3 says the book, and goes on for a while.\r\n\r\n" + chast +
                       "\r\n\r\nThe end of it.\r\n" + glava + " 4\r\nglued to its paragraph.\r\n";
    Loaded loaded = loadWithContents(text);
    ASSERT_EQ(loaded.chapters.size(), 3u);
    EXPECT_EQ(loaded.chapters[0].title, glava + " 1");
    EXPECT_EQ(loaded.chapters[1].title, GLAVA + " II. \xCD\xEE\xF7\xFC");
    EXPECT_EQ(loaded.chapters[2].title, chast);
    // English in UTF-8, Roman numerals.
    Loaded english = loadWithContents("CHAPTER I\n\nCall me Ishmael.\n\nCHAPTER II\n\nThe Carpet-Bag.\n\n"
                                      "Chapter 3: The Spouter-Inn\n\nText.\n");
    ASSERT_EQ(english.chapters.size(), 3u);
    EXPECT_EQ(english.chapters[2].title, "Chapter 3: The Spouter-Inn");
    // One alone is no contents, and a text without any gives none.
    EXPECT_TRUE(loadWithContents("Chapter 1\n\nOnly this.\n").chapters.empty());
    EXPECT_TRUE(loadWithContents(readCorpus("txt/vimtutor.ru.utf-8.txt")).chapters.empty());
    EXPECT_TRUE(loadWithContents(readCorpus("txt/fortunes-ru_love.cp1251.crlf.txt")).chapters.empty());
    EXPECT_TRUE(loadWithContents(readCorpus("odd/empty.txt")).chapters.empty());
}

TEST(Contents, ChapterOfAPosition) {
    Contents c;
    addTextEntry(c, 100, 110, 1);
    addTextEntry(c, 100, 105, 2);  // a part and its first chapter at one place
    addTextEntry(c, 500, 510, 2);
    addLabelEntry(c, 300, "label", 5, 1);  // out of text order, as a navigation may be
    ASSERT_TRUE(finishContents(c));
    EXPECT_EQ(chapterAt(c, 50), -1);
    EXPECT_EQ(chapterAt(c, 100), 1);
    EXPECT_EQ(chapterAt(c, 299), 1);
    EXPECT_EQ(chapterAt(c, 300), 3);
    EXPECT_EQ(chapterAt(c, 9999), 2);
    EXPECT_EQ(nextChapterStart(c, 100, 1000), 300u);
    EXPECT_EQ(nextChapterStart(c, 500, 1000), 1000u);
    EXPECT_STREQ(c.labels + c.entries[3].label, "label");
    // The positions are ascending and distinct, ready for the display conversion.
    for (uint32_t i = 1; i < c.positionCount; i++) EXPECT_LT(c.positions[i - 1], c.positions[i]);
    clearContents(c);
    EXPECT_EQ(chapterAt(c, 100), -1);
    releaseContents(c);
}

}  // namespace
