// Documents in zip archives and EPUB books, through the loader as the open command calls it.
#include "import/containers/archive.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../zip_writer.h"
#include "import/codepages.h"
#include "import/containers/epub.h"
#include "import/containers/spine_reader.h"
#include "import/load_document.h"
#include "test_support.h"

namespace {

struct Loaded {
    bool ok = false;
    LoadFailure failure = LoadOk;
    std::string text;     // raw, as the loader gives it
    std::string display;  // after the display conversion, as UTF-8
};

// A file read as the program reads one: a position set, then a read from it, so that two reads at
// once would mix up each other's bytes (and ThreadSanitizer would see it).
struct SeekingFile {
    const std::string* bytes;
    uint64_t position = 0;
    static uint32_t read(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
        auto& file = *static_cast<SeekingFile*>(context);
        file.position = offset;
        uint64_t rest = file.position < file.bytes->size() ? file.bytes->size() - file.position : 0;
        uint32_t n = rest < count ? uint32_t(rest) : count;
        std::memcpy(buffer, file.bytes->data() + file.position, n);
        file.position += n;
        return n;
    }
};

Loaded load(const std::string& bytes, DocumentState& state, bool seeking = false) {
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    SeekingFile seekingFile = {&bytes};
    DocumentFile file = memoryDocumentFile(memory);
    if (seeking) {
        file.read = SeekingFile::read;
        file.context = &seekingFile;
    }
    RawText text;
    Loaded r;
    r.ok = loadDocument(file, state, text, &r.failure);
    if (!r.ok) {
        EXPECT_EQ(text.textBlock, nullptr);
        return r;
    }
    r.text.assign(reinterpret_cast<const char*>(text.text), text.textLength);
    r.display = displayUtf8(r.text, state.documentEncoding, state.documentFormat);
    std::free(text.textBlock);
    return r;
}

TEST(ZippedDocument, ShowsWhatTheUnzippedDocumentShows) {
    const char* const pairs[][2] = {
        {"zip/fbsample.fb2.zip", "fb2/fbsample.fb2"},
        {"zip/vimtutor.ru.cp1251.zip", "txt/vimtutor.ru.cp1251.crlf.txt"},
    };
    for (const auto& pair : pairs) {
        std::string archive = readCorpus(pair[0]);
        DocumentState zipped, plain;
        Loaded a = load(archive, zipped), b = load(readCorpus(pair[1]), plain);
        ASSERT_TRUE(a.ok && b.ok) << pair[0];
        EXPECT_GT(a.display.size(), 1000u);
        EXPECT_TRUE(a.display == b.display) << pair[0];
        EXPECT_EQ(zipped.documentFormat, plain.documentFormat) << pair[0];
        EXPECT_EQ(zipped.documentEncoding, plain.documentEncoding) << pair[0];
        EXPECT_EQ(zipped.fileSize, archive.size()) << "the record is the archive's";
    }
}

TEST(ZippedDocument, TheDocumentMemberIsChosenByItsName) {
    struct Case {
        std::vector<std::string> names;
        const char* shown;  // the member whose text is shown
    };
    const Case cases[] = {
        {{"cover.jpg", "notes/", "Book.FB2", "other.txt"}, "Book.FB2"},
        {{"a/", "readme.TXT"}, "readme.TXT"},
        {{"index.Html", "x.htm"}, "index.Html"},
        {{"pic.png", "data.xml"}, "data.xml"},
        {{"story.rtf", "a.txt"}, "story.rtf"},
        {{"folder/", "README", "LICENSE"}, "README"},
    };
    for (const Case& c : cases) {
        std::vector<ZipMemberToWrite> members;
        for (const std::string& name : c.names)
            members.push_back({name, name.back() == '/' ? std::string() : "text of " + name});
        DocumentState state;
        state.documentFormat = TXT;
        state.formatFixed = true;  // every member is shown as its own name's text
        Loaded r = load(makeZip(members).bytes, state);
        ASSERT_TRUE(r.ok) << c.shown;
        EXPECT_EQ(r.text, std::string("text of ") + c.shown);
    }
}

TEST(ZippedDocument, ChosenFormatAndEncodingApplyToTheMember) {
    std::string archive = readCorpus("zip/vimtutor.ru.cp1251.zip");
    DocumentState state;
    state.documentEncoding = KOI8R;
    state.encodingChosen = true;
    state.documentFormat = HTML;
    state.formatFixed = true;
    Loaded r = load(archive, state);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(state.documentEncoding, KOI8R);
    EXPECT_FALSE(state.encodingChosen);
    EXPECT_EQ(state.documentFormat, HTML);
    EXPECT_EQ(r.text.rfind("    ", 0), 0u);
    EXPECT_EQ(r.text.find("\r\n"), std::string::npos) << "markup joins the lines";
}

// A state with every field the loader may touch set, to see that a refusal leaves it all.
DocumentState sentinelState() {
    DocumentState s;
    s.documentFormat = RTF;
    s.documentEncoding = KOI8R;
    s.encodingChosen = true;
    s.fileSize = 777;
    s.markupLastBreak = 2;
    return s;
}

void expectUntouched(const DocumentState& s, const char* what) {
    EXPECT_EQ(s.documentFormat, RTF) << what;
    EXPECT_EQ(s.documentEncoding, KOI8R) << what;
    EXPECT_TRUE(s.encodingChosen) << what;
    EXPECT_EQ(s.fileSize, 777u) << what;
    EXPECT_EQ(s.markupLastBreak, 2) << what;
}

std::string epubContainer(const std::string& packagePath) {
    return "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"" + packagePath +
           "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

std::string xhtml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html><head><title>t</title></head><body>" + body +
           "</body></html>";
}

// A book in OPS/: three chapters in a spine whose order differs from the manifest's, one of them
// behind a relative path with an escape, one with a byte-order mark, a cover kept out of the reading
// order, an image in the spine.
std::vector<ZipMemberToWrite> sampleBook() {
    const std::string package =
        "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\"><metadata/>"
        "<manifest>\n"
        "<item id=\"c2\" href=\"text/two.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
        "<!-- <item id=\"c1\" href=\"wrong.xhtml\" media-type=\"application/xhtml+xml\"/> -->\n"
        "<item href='../Misc/one%20first.xhtml' id='c1' media-type='application/xhtml+xml'/>\n"
        "<item id=\"cover\" href=\"cover.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
        "<item id=\"pic\" href=\"images/p.png\" media-type=\"image/png\"/>\n"
        "<item id=\"c3\" href=\"./text/sub/../three.xhtml#start\" media-type=\"application/xhtml+xml\"/>\n"
        "</manifest><spine toc=\"ncx\">"
        "<itemref idref=\"cover\" linear=\"no\"/><itemref idref=\"c1\"/><itemref idref=\"pic\"/>"
        "<itemref idref=\"c2\" linear=\"yes\"/><itemref idref=\"c3\"/></spine></package>";
    return {
        {"mimetype", "application/epub+zip", false},
        {"META-INF/container.xml", epubContainer("OPS/package.opf")},
        {"OPS/package.opf", package},
        {"OPS/cover.xhtml", xhtml("<p>Cover</p>")},
        {"OPS/text/two.xhtml", "\xEF\xBB\xBF" + xhtml("<h1>Second</h1><p>Two &amp; more.</p>")},
        {"Misc/one first.xhtml", xhtml("<p>First chapter.</p><p>\xD0\x9F\xD1\x80\xD0\xB8</p>")},
        {"OPS/text/three.xhtml", xhtml("Third, without a block")},
        {"OPS/images/p.png", "not a picture"},
        {"OPS/empty.xhtml", xhtml("<div><img src=\"x\"/></div>")},
    };
}

TEST(Epub, SpineDocumentsInOrderEachAParagraph) {
    DocumentState state;
    Loaded r = load(makeZip(sampleBook()).bytes, state);
    ASSERT_TRUE(r.ok) << r.failure;
    EXPECT_EQ(state.documentFormat, HTML);
    EXPECT_EQ(state.documentEncoding, UTF8);
    EXPECT_EQ(r.display, "    \r\n    First chapter.\r\n    \xD0\x9F\xD1\x80\xD0\xB8\r\n"
                         "    \r\n    \r\n    Second\r\n    \r\n    Two & more.\r\n"
                         "    Third, without a block");

    // A chosen encoding stands; the record's format stays as chosen when it is a markup one.
    DocumentState chosen;
    chosen.documentEncoding = ANSI;
    chosen.encodingChosen = true;
    chosen.documentFormat = FB2;
    chosen.formatFixed = true;
    ASSERT_TRUE(load(makeZip(sampleBook()).bytes, chosen).ok);
    EXPECT_EQ(chosen.documentEncoding, ANSI);
    EXPECT_EQ(chosen.documentFormat, FB2);
}

TEST(Epub, ABookWithoutTheMimetypeIsKnownByItsContainer) {
    std::vector<ZipMemberToWrite> book = sampleBook();
    book.erase(book.begin());
    DocumentState state;
    Loaded r = load(makeZip(book).bytes, state);
    ASSERT_TRUE(r.ok);
    EXPECT_NE(r.display.find("First chapter."), std::string::npos);
}

TEST(Epub, PlainTextChosenShowsTheDocumentsAsTheyAre) {
    DocumentState state;
    state.documentFormat = TXT;
    state.formatFixed = true;
    Loaded r = load(makeZip(sampleBook()).bytes, state);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(state.documentFormat, TXT);
    EXPECT_EQ(state.documentEncoding, UTF8);
    size_t first = r.display.find("<p>First chapter.</p>"), second = r.display.find("<h1>Second</h1>");
    EXPECT_NE(first, std::string::npos) << r.display;
    EXPECT_LT(first, second);
    EXPECT_EQ(r.display.find("Cover"), std::string::npos);
}

TEST(Epub, CorpusBooks) {
    DocumentState state;
    std::string bytes = readCorpus("epub/moby-dick.epub");
    Loaded r = load(bytes, state);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(state.documentFormat, HTML);
    EXPECT_EQ(state.documentEncoding, UTF8);
    EXPECT_EQ(state.fileSize, bytes.size());
    EXPECT_EQ(r.display.find("<"), std::string::npos) << "no markup left";
    // The title page is a picture and adds nothing: the brief contents come first, under their heading's
    // empty line (the header element around the heading adds none), then the front matter, then the
    // chapters in order.
    EXPECT_EQ(r.display.rfind("    \r\n    \r\n    Brief Contents\r\n", 0), 0u) << r.display.substr(0, 200);
    size_t at = r.display.find("Original Transcriber");
    EXPECT_NE(at, std::string::npos);
    for (int chapter = 1; chapter <= 135; ++chapter) {
        std::string heading = "\r\n    Chapter " + std::to_string(chapter) + ".";
        size_t next = r.display.find(heading, at);
        ASSERT_NE(next, std::string::npos) << chapter;
        at = next;
    }
    EXPECT_NE(r.display.find("Epilogue", at), std::string::npos);

    // Pandoc's Russian book: UTF-8 shown in Windows-1251.
    DocumentState ru;
    r = load(readCorpus("epub/ru-debian-faq.pandoc.epub"), ru);
    ASSERT_TRUE(r.ok);
    EXPECT_NE(r.display.find("Debian"), std::string::npos);
    EXPECT_NE(r.display.find(u8"Дебиан"), std::string::npos) << "the word in Cyrillic";

    // The others, by a phrase of their text (the last one's text shows markup written as entities).
    const char* const books[][2] = {
        {"epub/wasteland.epub", "April is the cruellest month"},
        {"epub/childrens-literature.epub", "The difficulties of classification are very apparent here"},
        {"epub/hefty-water.epub", "<ruby>2H<sub>2</sub>"},
    };
    for (const auto& book : books) {
        DocumentState s;
        r = load(readCorpus(book[0]), s);
        ASSERT_TRUE(r.ok) << book[0];
        EXPECT_NE(r.display.find(book[1]), std::string::npos) << book[0];
        EXPECT_EQ(r.display.find("<html"), std::string::npos) << book[0];
    }
}

struct Refusal {
    const char* what;
    std::string bytes;
    LoadFailure failure;
};

// Every way a document may fail to come out of an archive ends in a failure with the state as it was.
TEST(Archive, RefusalsLeaveTheStateAsItWas) {
    std::string fb2 = readCorpus("zip/fbsample.fb2.zip");
    ZipImage good = makeZip({{"book.txt", std::string(5000, 'a')}});
    std::string badCrc = good.bytes;
    zipSet32(badCrc, good.localOffsets[0] + 14, 1);
    zipSet32(badCrc, good.centralOffsets[0] + 16, 1);
    std::string outside = good.bytes;
    zipSet32(outside, good.endOffset + 16, 0x10000000);

    Bomb bomb = makeBomb("the ", 1536);
    ZipRawMember bombMember;
    bombMember.name = "bomb.txt";
    bombMember.data = bomb.stream;
    bombMember.crc = bomb.crc;
    bombMember.size = uint32_t(bomb.size);

    auto bookWithout = [](const char* name) {
        std::vector<ZipMemberToWrite> book;
        for (const ZipMemberToWrite& m : sampleBook())
            if (m.name != name) book.push_back(m);
        return makeZip(book).bytes;
    };
    auto bookWith = [](const char* name, const std::string& bytes) {
        std::vector<ZipMemberToWrite> book = sampleBook();
        for (ZipMemberToWrite& m : book)
            if (m.name == name) m.bytes = bytes;
        return makeZip(book).bytes;
    };
    // One short chapter named by the spine again and again, more often than the book's budget allows
    // documents; the same spine a few times is read.
    auto repeating = [](int times) {
        std::string package =
            "<package><manifest><item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>"
            "</manifest><spine>";
        for (int i = 0; i < times; ++i) package += "<itemref idref=\"c\"/>";
        return makeZip({{"META-INF/container.xml", epubContainer("p.opf")},
                        {"p.opf", package + "</spine></package>"},
                        {"c.xhtml", xhtml("<p>again</p>")}})
            .bytes;
    };
    DocumentState few;
    Loaded r = load(repeating(3), few);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.display, "    \r\n    again\r\n    \r\n    again\r\n    \r\n    again\r\n    ");
    const Refusal cases[] = {
        {"a spine of half a million documents", repeating(500000), LoadTooLarge},
        {"truncated", fb2.substr(0, fb2.size() - 100), LoadBadArchive},
        {"only the local header", fb2.substr(0, 40), LoadBadArchive},
        {"directory outside the file", outside, LoadBadArchive},
        {"CRC mismatch", badCrc, LoadBadArchive},
        {"no document", makeZip({{"a/", "", false}, {"a/b/", "", false}}).bytes, LoadBadArchive},
        {"bomb", makeRawZip({bombMember}).bytes, LoadTooLarge},
        {"book without its package", bookWithout("OPS/package.opf"), LoadBadArchive},
        {"book without a container", bookWithout("META-INF/container.xml"), LoadBadArchive},
        {"container naming nothing", bookWith("META-INF/container.xml", "<container/>"), LoadBadArchive},
        {"package without a spine", bookWith("OPS/package.opf", "<package><manifest/></package>"),
         LoadBadArchive},
        {"spine naming no item",
         bookWith("OPS/package.opf", "<package><manifest/><spine><itemref idref=\"x\"/></spine></package>"),
         LoadBadArchive},
        {"spine document missing", bookWithout("OPS/text/two.xhtml"), LoadBadArchive},
    };
    for (const Refusal& c : cases) {
        DocumentState state = sentinelState();
        Loaded r = load(c.bytes, state);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.failure, c.failure) << c.what;
        expectUntouched(state, c.what);
    }
}

// A book of pictures with a line of text: its text's block is made for the text the spine documents
// declare, not for four times the archive (here 32 MB).
TEST(Epub, TheTextBlockIsSizedByTheTextNotByThePictures) {
    std::string picture(8u << 20, '\0');
    uint32_t seed = 1;
    for (char& c : picture) c = char((seed = seed * 1103515245u + 12345u) >> 24);
    std::vector<ZipMemberToWrite> book = sampleBook();
    book.push_back({"OPS/images/big.png", picture, false});
    std::string bytes = makeZip(book).bytes;
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    DocumentState state;
    RawText text;
    ASSERT_TRUE(loadDocument(memoryDocumentFile(memory), state, text, nullptr));
    EXPECT_LT(malloc_usable_size(text.textBlock), size_t(1) << 20);
    std::free(text.textBlock);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator (its header comes with clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The heap in use, as the allocator of this build counts it.
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// While a book loads, the spine reader holds one large document at a time, with or without helpers:
// sixteen chapters of 2 MB, too large to be read ahead, are read in turn into one block.
TEST(Epub, TheSpineReaderHoldsOneLargeDocumentAtATime) {
    std::string manifest, spineRefs;
    std::vector<ZipMemberToWrite> members = {{"META-INF/container.xml", epubContainer("p.opf")},
                                             {"p.opf", ""}};
    for (int i = 0; i < 16; ++i) {
        std::string id = "c" + std::to_string(i);
        manifest +=
            "<item id=\"" + id + "\" href=\"" + id + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spineRefs += "<itemref idref=\"" + id + "\"/>";
        members.push_back({id + ".xhtml", xhtml("<p>" + std::string(2u << 20, char('a' + i)) + "</p>")});
    }
    members[1].bytes =
        "<package><manifest>" + manifest + "</manifest><spine>" + spineRefs + "</spine></package>";
    std::string archive = makeZip(members).bytes;
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(archive.data()), archive.size()};
    DocumentFile file = memoryDocumentFile(memory);
    ZipArchive zip;
    ASSERT_EQ(openZip(file, zip), ZipOk);
    uint8_t* package = nullptr;
    uint32_t packageSize = 0;
    ASSERT_EQ(
        readZipEntry(zip, uint32_t(findZipEntry(zip, "p.opf", 5)), kMaxPackageSize, &package, &packageSize),
        ZipOk);
    EpubSpine spine;
    ASSERT_EQ(readSpine(package, packageSize, spine), EpubOk);
    for (uint32_t helpers : {0u, 3u}) {
        setBookHelpers(helpers);
        size_t before = heapInUse(), most = 0;
        SpineReader* reader = openSpineReader(zip, file, "p.opf", 5, spine);
        ASSERT_NE(reader, nullptr);
        for (uint32_t i = 0; i < spine.count; ++i) {
            SpinePart part;
            ASSERT_EQ(takeSpinePart(*reader, i, part), ZipOk);
            EXPECT_EQ(part.size, members[2 + i].bytes.size());
            size_t now = heapInUse();
            if (now > before && now - before > most) most = now - before;
        }
        closeSpineReader(reader);
        EXPECT_LT(most, size_t(8) << 20) << "helpers " << helpers;
    }
    setBookHelpers(kHelpersByProcessors);
    releaseSpine(spine);
    std::free(package);
    closeZip(zip);
}

// A book of numbered chapters, in the spine in order; `change` may alter its members first.
ZipImage numberedBook(int chapters, void (*change)(std::vector<ZipMemberToWrite>&) = nullptr) {
    std::string manifest, spine;
    std::vector<ZipMemberToWrite> book = {{"mimetype", "application/epub+zip", false},
                                          {"META-INF/container.xml", epubContainer("book.opf")},
                                          {"book.opf", ""}};
    for (int i = 0; i < chapters; ++i) {
        std::string id = "c" + std::to_string(i);
        manifest +=
            "<item id=\"" + id + "\" href=\"" + id + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
        book.push_back(
            {id + ".xhtml", xhtml("<h1>Chapter " + std::to_string(i) + "</h1><p>" +
                                  std::string(size_t(50 + i % 7 * 300), char('a' + i % 26)) + "</p>")});
    }
    book[2].bytes = "<package><manifest>" + manifest + "</manifest><spine>" + spine + "</spine></package>";
    if (change) change(book);
    return makeZip(book);
}

ZipRawMember storedMember(const std::string& name, const std::string& bytes) {
    ZipRawMember m;
    m.name = name;
    m.data = bytes;
    m.method = 0;
    m.crc = crcOf(bytes);
    m.size = uint32_t(bytes.size());
    return m;
}

// A chapter of exactly `size` bytes.
ZipRawMember paddedChapter(uint32_t size) {
    std::string last = xhtml("<p>last</p>");
    last.insert(last.size() - 7, std::string(size - last.size(), 'z'));
    return storedMember("l.xhtml", last);
}

// A chapter of no bytes whose deflate stream is `compressed` bytes (a multiple of 5) of empty stored
// blocks: reading it costs its length and gives nothing.
ZipRawMember emptyBlocks(uint32_t compressed) {
    ZipRawMember m;
    m.name = "l.xhtml";
    for (uint32_t i = 5; i < compressed; i += 5) m.data.append("\0\0\0\xFF\xFF", 5);
    m.data.append("\x01\0\0\xFF\xFF", 5);
    return m;
}

// A spine naming a short chapter `times` times and then `last`: the short ones leave
// kMaxMemberSize - times * kLeastPartCost of the book's budget to the last one.
std::string budgetBook(uint32_t times, const ZipRawMember& last) {
    std::string spine;
    for (uint32_t i = 0; i < times; ++i) spine += "<itemref idref=\"c\"/>";
    return makeRawZip(
               {storedMember("META-INF/container.xml", epubContainer("p.opf")),
                storedMember("p.opf", "<package><manifest>"
                                      "<item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                      "<item id=\"l\" href=\"l.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                      "</manifest><spine>" +
                                          spine + "<itemref idref=\"l\"/></spine></package>"),
                storedMember("c.xhtml", xhtml("<p>again</p>")), last})
        .bytes;
}

struct HelperCase {
    const char* what;
    std::string bytes;
    LoadFailure failure;  // LoadOk: it loads
    bool plainText = false;
};

// Each book loads to the same text and state, or fails the same way, with none, one or three helpers.
void expectSameWithAnyHelpers(const HelperCase* cases, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        const HelperCase& c = cases[k];
        Loaded first;
        DocumentState firstState;
        for (uint32_t helpers : {0u, 1u, 3u}) {
            setBookHelpers(helpers);
            DocumentState state;
            if (c.plainText) {
                state.documentFormat = TXT;
                state.formatFixed = true;
            }
            Loaded r = load(c.bytes, state, true);
            EXPECT_EQ(r.ok, c.failure == LoadOk) << c.what << ", helpers " << helpers;
            EXPECT_EQ(r.failure, c.failure) << c.what << ", helpers " << helpers;
            if (helpers == 0) {
                first = r;
                firstState = state;
                continue;
            }
            EXPECT_TRUE(r.text == first.text) << c.what << ", helpers " << helpers;
            EXPECT_EQ(state.documentFormat, firstState.documentFormat) << c.what;
            EXPECT_EQ(state.documentEncoding, firstState.documentEncoding) << c.what;
            EXPECT_EQ(state.markupLastBreak, firstState.markupLastBreak) << c.what;
        }
    }
    setBookHelpers(kHelpersByProcessors);
}

// The helper threads that inflate a book's documents ahead of their turn change nothing.
TEST(Epub, HelperThreadsChangeNothing) {
    ZipImage badCrc = numberedBook(300);
    zipSet32(badCrc.bytes, badCrc.localOffsets[3 + 150] + 14, 1);
    zipSet32(badCrc.bytes, badCrc.centralOffsets[3 + 150] + 16, 1);
    const HelperCase cases[] = {
        {"moby-dick", readCorpus("epub/moby-dick.epub"), LoadOk},
        {"the Russian book", readCorpus("epub/ru-debian-faq.pandoc.epub"), LoadOk},
        {"many chapters", numberedBook(300).bytes, LoadOk},
        {"many chapters as plain text", numberedBook(300).bytes, LoadOk, true},
        {"a chapter of 2 MB among them",
         numberedBook(300,
                      [](std::vector<ZipMemberToWrite>& b) {
                          b[3 + 40].bytes = xhtml("<p>" + std::string(2u << 20, 'w') + "</p>");
                      })
             .bytes,
         LoadOk},
        {"a bad CRC in the middle", badCrc.bytes, LoadBadArchive},
        {"a chapter missing",
         numberedBook(300, [](std::vector<ZipMemberToWrite>& b) { b.erase(b.begin() + 3 + 200); }).bytes,
         LoadBadArchive},
    };
    expectSameWithAnyHelpers(cases, sizeof cases / sizeof cases[0]);
}

// What a document may cost is judged in the spine's order, whoever read it ahead: a last document
// that fits the budget the others left is read, one byte more is refused, both for a document the
// helpers read ahead (300 KB) and for one they leave to the loading thread (1.5 MB), and for the
// compressed bytes of a document that gives nothing.
TEST(Epub, HelperThreadsKeepTheBudget) {
    const uint32_t small = 300u << 10, large = 1536u << 10;
    const uint32_t smallTimes = (kMaxMemberSize - small) / kLeastPartCost;
    const uint32_t largeTimes = (kMaxMemberSize - large) / kLeastPartCost;
    const HelperCase cases[] = {
        {"a short last document within the budget", budgetBook(smallTimes, paddedChapter(small)), LoadOk},
        {"a short last document over it", budgetBook(smallTimes, paddedChapter(small + 1)), LoadTooLarge},
        {"a long last document within the budget", budgetBook(largeTimes, paddedChapter(large)), LoadOk},
        {"a long last document over it", budgetBook(largeTimes, paddedChapter(large + 1)), LoadTooLarge},
        {"empty blocks within the budget", budgetBook(smallTimes, emptyBlocks(small)), LoadOk},
        {"empty blocks over it", budgetBook(smallTimes, emptyBlocks(small + 5)), LoadTooLarge},
    };
    expectSameWithAnyHelpers(cases, sizeof cases / sizeof cases[0]);
}

// A package path with an escape or a "." opens its book as the same path written plainly does.
TEST(Epub, PackagePathsAreReadAsHrefs) {
    for (const char* written :
         {"OPS/package.opf", "OPS/./package.opf", "./OPS/package.opf", "OP%53/package.opf"}) {
        std::vector<ZipMemberToWrite> book = sampleBook();
        book[1].bytes = epubContainer(written);
        DocumentState state;
        Loaded r = load(makeZip(book).bytes, state);
        ASSERT_TRUE(r.ok) << written << ": " << r.failure;
        EXPECT_NE(r.display.find("First chapter."), std::string::npos) << written;
    }
    std::vector<ZipMemberToWrite> spaced = sampleBook();
    for (ZipMemberToWrite& member : spaced)
        if (member.name.rfind("OPS/", 0) == 0) member.name = "My Book/" + member.name.substr(4);
    spaced[1].bytes = epubContainer("My%20Book/package.opf");
    DocumentState state;
    Loaded r = load(makeZip(spaced).bytes, state);
    ASSERT_TRUE(r.ok) << r.failure;
    EXPECT_NE(r.display.find("Two & more."), std::string::npos);
}

// A spine that names one document again and again through a long href: each repetition is a part of
// the text until the budget is spent, and the book is refused then, with or without helpers.
TEST(Epub, ASpineNamingOneDocumentOften) {
    std::string escaped;
    for (int i = 0; i < 333; ++i) escaped += "%61";
    auto book = [&escaped](uint32_t itemrefs) {
        std::string package = "<package><manifest><item id=\"c\" href=\"" + escaped +
                              ".xhtml\" media-type=\"application/xhtml+xml\"/></manifest><spine>";
        for (uint32_t i = 0; i < itemrefs; ++i) package += "<itemref idref=\"c\"/>";
        return makeZip({{"mimetype", "application/epub+zip", false},
                        {"META-INF/container.xml", epubContainer("p.opf")},
                        {"p.opf", package + "</spine></package>"},
                        {std::string(333, 'a') + ".xhtml", xhtml("<p>Again.</p>")}})
            .bytes;
    };
    const uint32_t parts = kMaxMemberSize / kLeastPartCost;  // what the budget takes of the smallest cost
    for (uint32_t helpers : {0u, 3u}) {
        setBookHelpers(helpers);
        DocumentState state;
        Loaded r = load(book(1000), state);
        ASSERT_TRUE(r.ok) << r.failure;
        size_t count = 0;
        for (size_t at = r.display.find("Again."); at != std::string::npos;
             at = r.display.find("Again.", at + 1))
            ++count;
        EXPECT_EQ(count, 1000u);
        DocumentState refused;
        EXPECT_EQ(load(book(parts + 1), refused).failure, LoadTooLarge) << helpers;
    }
    setBookHelpers(kHelpersByProcessors);
}

TEST(Epub, PackagePathAndHrefs) {
    struct PathCase {
        const char* base;
        const char* href;
        const char* path;  // null: refused
    };
    const PathCase cases[] = {
        {"OPS/package.opf", "chapter.xhtml", "OPS/chapter.xhtml"},
        {"OPS/package.opf", "text/a%20b.xhtml#p1", "OPS/text/a b.xhtml"},
        {"OPS/package.opf", "../Text/x.html", "Text/x.html"},
        {"OPS/package.opf", "./a/./b/../c.xhtml", "OPS/a/c.xhtml"},
        {"OPS/package.opf", "/root.xhtml", "root.xhtml"},
        {"A/../OPS/./package.opf", "x.xhtml", "OPS/x.xhtml"},
        {"OPS/package.opf", "a&amp;b.xhtml", "OPS/a&b.xhtml"},
        {"content.opf", "a&#1060;.xhtml?x=1", "a\xD0\xA4.xhtml"},
        {"content.opf", "a&#x424;&#X42f;.xhtml", "a\xD0\xA4\xD0\xAF.xhtml"},
        {"content.opf", "bad%2", "bad%2"},
        {"OPS/package.opf", "../../x.xhtml", nullptr},
        {"OPS/package.opf", "#only-a-fragment", nullptr},
        {"OPS/package.opf", "folder/", nullptr},
    };
    for (const PathCase& c : cases) {
        char path[kMaxArchivePath];
        uint32_t length = 0;
        bool ok = resolveHref(c.base, uint32_t(std::strlen(c.base)), reinterpret_cast<const uint8_t*>(c.href),
                              uint32_t(std::strlen(c.href)), path, sizeof path, &length);
        EXPECT_EQ(ok, c.path != nullptr) << c.href;
        if (ok && c.path) {
            EXPECT_STREQ(path, c.path) << c.href;
            EXPECT_EQ(length, std::strlen(c.path));
        }
    }
    // A path too long for the buffer is refused, not cut.
    std::string longHref(2000, 'a');
    char path[kMaxArchivePath];
    uint32_t length = 0;
    EXPECT_FALSE(resolveHref("", 0, reinterpret_cast<const uint8_t*>(longHref.data()),
                             uint32_t(longHref.size()), path, sizeof path, &length));

    const char* containers[][2] = {
        {"<container><rootfiles><rootfile media-type='x' full-path='/EPUB/p.opf'/></rootfiles></container>",
         "EPUB/p.opf"},
        {"<!-- <rootfile full-path=\"no.opf\"/> --><ocf:rootfile full-path = \"a &amp; b.opf\" >",
         "a & b.opf"},
        {"<rootfile full-path=\"a&#42f;&#x4a;.opf\"/>", "a&#42f;J.opf"},
        // Read as an href from the root is, but "#" and "?" name no fragment here.
        {"<rootfile full-path=\"My%20Book/content.opf\"/>", "My Book/content.opf"},
        {"<rootfile full-path=\"./OEBPS/./x/../content.opf\"/>", "OEBPS/content.opf"},
        {"<rootfile full-path=\"//OPS/a#b?.opf\"/>", "OPS/a#b?.opf"},
        {"<rootfile full-path=\"../p.opf\"/>", nullptr},
        {"<rootfile full-path=\"OPS/\"/>", nullptr},
        {"<rootfile media-type=\"application/oebps-package+xml\"/>", nullptr},
        {"<rootfile full-path=\"\"/>", nullptr},
    };
    for (const auto& c : containers) {
        char found[kMaxArchivePath];
        uint32_t n = 0;
        bool ok = findPackagePath(reinterpret_cast<const uint8_t*>(c[0]), uint32_t(std::strlen(c[0])), found,
                                  sizeof found, &n);
        EXPECT_EQ(ok, c[1] != nullptr) << c[0];
        if (ok && c[1]) {
            EXPECT_STREQ(found, c[1]);
        }
    }
}

}  // namespace
