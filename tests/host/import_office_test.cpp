// Office documents (DOCX, ODT), FictionBook 3 books, Markdown and gzip files through the loader as the
// open command calls it: real files against an independent extraction (python3's zipfile and XML
// parser, cmark for Markdown), their headings, the readers' rules on small documents, and damaged,
// truncated and hostile files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../zip_writer.h"
#include "import/codepages.h"
#include "import/containers/gzip.h"
#include "import/containers/office.h"
#include "import/containers/zip.h"
#include "import/docx_text.h"
#include "import/load_document.h"
#include "import/markdown.h"
#include "test_support.h"

namespace {

// What one load gave, copied out of the loader's own buffers so that a test can keep it after they
// are freed. A heading is its level and its title; after a refused load both text and headings
// stay empty.
struct Loaded {
    bool ok = false;
    LoadFailure failure = LoadOk;
    std::string text;  // raw, as the loader gives it
    std::vector<std::pair<int, std::string>> headings;
};

// Runs the loader over bytes in memory. The state goes both ways: its name and any fixed format
// steer the load, and the detected format, encoding and size come back in it. Buffers are released
// here on both paths, so callers own nothing but the copy.
Loaded load(const std::string& bytes, DocumentState& state) {
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    RawText text;
    HeadingList headings;
    Loaded r;
    r.ok = loadDocument(memoryDocumentFile(memory), state, text, &r.failure, &headings);
    // A refused load must hand back no text block and no headings, so there is no text to free on
    // this path.
    if (!r.ok) {
        EXPECT_EQ(text.textBlock, nullptr);
        EXPECT_EQ(headings.count, 0u);
        releaseHeadings(headings);
        return r;
    }
    // The characters are read through text.text but the allocation is textBlock, and that is the
    // pointer to free. The copy has to come before the free at the end.
    r.text.assign(reinterpret_cast<const char*>(text.text), text.textLength);
    for (uint32_t i = 0; i < headings.count; ++i) {
        const HeadingEntry& e = headings.entries[i];
        // The sum is made in 64 bits because two 32-bit values could wrap round to a small number
        // and pass the check.
        EXPECT_LE(uint64_t(e.offset) + e.titleLength, r.text.size());
        // Offsets must rise strictly, so two headings can never share a position. The first entry
        // has nothing to be compared with.
        if (i) {
            EXPECT_GT(e.offset, headings.entries[i - 1].offset);
        }
        // A title is not stored as a string of its own: it is a slice of the raw text, given by
        // offset and length.
        r.headings.emplace_back(e.level, r.text.substr(e.offset, e.titleLength));
    }
    releaseHeadings(headings);
    std::free(text.textBlock);
    return r;
}

// The name is set before the load because the loader can choose the format by it, as it does for
// Markdown. A name too long for the field is cut and still terminated.
Loaded loadNamed(const std::string& bytes, const char* name, DocumentState& state) {
    std::snprintf(state.documentName, sizeof state.documentName, "%s", name);
    return load(bytes, state);
}

// Collapses each run of white space to one space. A leading run is dropped because nothing has
// been written yet, and a trailing one is popped at the end, so " a \t b " gives "a b".
std::string squeezed(const std::string& line) {
    std::string out;
    for (char c : line) {
        bool white = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (white) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The raw text's paragraphs and lines, white space collapsed, empty ones left out.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    // The text splits at CR LF only. With "a\r\nb" the starts are 0 and 3, and then 6, which lies
    // past the size of 4 and ends the loop. A start equal to the size gives one empty line, which
    // is left out.
    while (at <= text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string line = squeezed(text.substr(at, end - at));
        if (!line.empty()) lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

// The independent reading in the same shape as the loader's result, so that the two can be
// compared with a plain equality.
struct Reference {
    std::vector<std::string> lines;
    std::vector<std::pair<int, std::string>> headings;
};

// Runs the reference script and parses its output: first the text lines, then a line with only #,
// then one heading a line as level, tab, title. "2\tPart" becomes level 2 with the title Part. The
// path stands in single quotes for the shell, so it must not contain one.
Reference referenceOf(const std::string& path) {
    std::string command =
        "python3 '" + std::string(TEVRANO_SOURCE_DIR) + "/tests/host/office_reference.py' '" + path + "'";
    Reference r;
    FILE* pipe = popen(command.c_str(), "r");
    // An empty result is enough of an answer here: the caller asserts a minimum number of lines
    // and stops on it.
    if (!pipe) return r;
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // The loop above has read to the end of the pipe before this waits for the script. A status
    // other than 0 means the script failed, and the output may then be only a part.
    EXPECT_EQ(pclose(pipe), 0) << command;
    bool headings = false;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        at = end + 1;
        // Only the first line that is just # switches over. Each line after it is parsed as a
        // heading.
        if (!headings && line == "#") {
            headings = true;
        } else if (headings) {
            size_t tab = line.find('\t');
            r.headings.emplace_back(std::atoi(line.substr(0, tab).c_str()), line.substr(tab + 1));
        } else {
            r.lines.push_back(line);
        }
    }
    return r;
}

TEST(OfficeDocuments, RealFilesGiveTheTextAndHeadingsOfAnIndependentReading) {
    const struct {
        const char* path;
        uint8_t format;
    } files[] = {
        {"docx/pandoc_debian-faq-ru_basic-defs.docx", DOCX},
        {"docx/pandoc_pandoc-README.docx", DOCX},
        {"odt/pandoc_debian-faq-ru_basic-defs.odt", ODT},
        {"odt/pandoc_pandoc-README.odt", ODT},
        {"docx/pandoc_fbsample.docx", DOCX},
        {"odt/pandoc_fbsample.odt", ODT},
        {"md/pandoc-README.md", MD},
        {"md/python3-yaml-README.md", MD},
        {"md/pandoc_debian-faq-ru_basic-defs.md", MD},
    };
    for (const auto& f : files) {
        std::string path = std::string(TEVRANO_CORPUS_DIR) + "/" + f.path;
        DocumentState state;
        // The loader gets the bare file name, since the Markdown files are known by their ending.
        // The paths in the table each hold a slash, so strrchr finds one.
        const char* name = std::strrchr(f.path, '/') + 1;
        Loaded r = loadNamed(readFile(path), name, state);
        ASSERT_TRUE(r.ok) << f.path;
        EXPECT_EQ(state.documentFormat, f.format) << f.path;
        // Detection alone must not mark the format as fixed, the mark that stands for a format
        // somebody chose.
        EXPECT_FALSE(state.formatFixed) << f.path;
        EXPECT_EQ(state.documentEncoding, UTF8) << f.path;
        // linesOf cannot show a stray CR or LF, because squeezed turns it into a space like other
        // white space, so the line ends are checked on the raw text.
        EXPECT_TRUE(onlyCrLf(r.text)) << f.path;
        Reference expected = referenceOf(path);
        // Without a minimum, a reference script that printed nothing would agree with a loader
        // that gave nothing. The limit of three headings below serves the same purpose.
        ASSERT_GT(expected.lines.size(), 20u) << f.path;
        EXPECT_EQ(linesOf(r.text), expected.lines) << f.path;
        ASSERT_GE(expected.headings.size(), 3u) << f.path;
        EXPECT_EQ(r.headings, expected.headings) << f.path;
    }
}

// Packs bytes as one gzip member. Window bits of 15 + 16 ask zlib for the gzip header and trailer
// in place of its own wrapper.
std::string gzipOf(const std::string& bytes) {
    z_stream z = {};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can take, so one deflate call with Z_FINISH
    // completes the stream. The string is cut to the bytes really written afterwards.
    std::string out(deflateBound(&z, uLong(bytes.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The same text zipped, gzipped or not at all shows the same.
TEST(Gzip, ShowsWhatTheInflatedFileShows) {
    const char* const html = "html/debian-faq-ru_basic-defs.ru.cp1251.html";
    const struct {
        std::string packed;
        const char* plain;  // the corpus file inflated, or null for Markdown
        const char* name;
    } pairs[] = {
        {readCorpus("gz/vimtutor.ru.cp1251.crlf.txt.gz"), "txt/vimtutor.ru.cp1251.crlf.txt",
         "vimtutor.txt.gz"},
        {readCorpus("gz/fbsample.fb2.gz"), "fb2/fbsample.fb2", "fbsample.fb2.gz"},
        {gzipOf(readCorpus(html)), html, "faq.html.gz"},
        {readCorpus("gz/zstd-README.md.gz"), nullptr, "README.md.gz"},
    };
    for (const auto& pair : pairs) {
        DocumentState zipped, plain;
        Loaded a = loadNamed(pair.packed, pair.name, zipped);
        ASSERT_TRUE(a.ok) << pair.name;
        // The size kept in the state is that of the file as it lies on disk, not of the inflated
        // text.
        EXPECT_EQ(zipped.fileSize, pair.packed.size());
        if (pair.plain) {
            // The plain file is loaded without a name, so its format comes from its content alone
            // and still has to equal the one found through the gzip file.
            Loaded b = load(readCorpus(pair.plain), plain);
            ASSERT_TRUE(b.ok);
            EXPECT_EQ(a.text, b.text) << pair.name;
            EXPECT_EQ(zipped.documentFormat, plain.documentFormat) << pair.name;
            EXPECT_EQ(zipped.documentEncoding, plain.documentEncoding) << pair.name;
        } else {
            // The Markdown file has no inflated twin in the table. Its format can come from the
            // name README.md.gz, so the .gz ending has to be looked through.
            EXPECT_EQ(zipped.documentFormat, MD) << pair.name;
            EXPECT_FALSE(a.headings.empty());
        }
    }
}

// Builds a small DOCX around the given body markup. It holds the content types and the document
// part but no relations, and further parts such as styles or notes are appended under their full
// member names.
std::string docx(const std::string& body, const std::vector<ZipMemberToWrite>& more = {}) {
    std::vector<ZipMemberToWrite> members = {
        {"[Content_Types].xml", "<Types/>"},
        {"word/document.xml",
         "<?xml version=\"1.0\"?><w:document xmlns:w=\"x\"><w:body>" + body + "</w:body></w:document>"},
    };
    members.insert(members.end(), more.begin(), more.end());
    return makeZip(members).bytes;
}

// Builds a small ODT around the given text markup. The mimetype member stands first, as
// OpenDocument packages have it, and is the one member written with the extra false.
std::string odt(const std::string& text) {
    return makeZip({{"mimetype", "application/vnd.oasis.opendocument.text", false},
                    {"META-INF/manifest.xml", "<manifest/>"},
                    {"content.xml", "<office:document-content><office:body><office:text>" + text +
                                        "</office:text></office:body></office:document-content>"}})
        .bytes;
}

// Builds an FB3 book whose body is reached in two steps: the root relations name the description,
// and the description's relations name the body. bodyTarget is relative to the fb3 folder, so
// "body.xml" means fb3/body.xml. Another value breaks only this last link, while the body member
// itself stays in the archive.
std::string fb3(const std::string& body, const std::string& bodyTarget = "body.xml") {
    return makeZip({{"[Content_Types].xml", "<Types/>"},
                    {"_rels/.rels",
                     "<Relationships><Relationship Id=\"r0\" Type=\"http://www.fictionbook.org/FictionBook3/"
                     "relationships/Book\" Target=\"/fb3/description.xml\"/></Relationships>"},
                    {"fb3/description.xml", "<fb3-description/>"},
                    {"fb3/_rels/description.xml.rels",
                     "<Relationships><Relationship Id=\"r1\" Type=\"http://www.fictionbook.org/FictionBook3/"
                     "relationships/body\" Target=\"" +
                         bodyTarget + "\"/></Relationships>"},
                    {"fb3/body.xml", "<?xml version=\"1.0\"?><fb3-body>" + body + "</fb3-body>"}})
        .bytes;
}

struct ReaderCase {
    const char* what;
    std::string file;
    const char* text;  // the raw text
};

TEST(OfficeDocuments, ReadersTakeWhatAReaderSees) {
    // Style a1 is a heading by its name alone. Title is one by its outline level, which counts
    // from 0, so the value 1 means level 2.
    const std::string styles =
        "<w:styles><w:style w:styleId=\"a1\"><w:name w:val=\"heading 1\"/></w:style>"
        "<w:style w:styleId=\"Title\"><w:name w:val=\"Title\"/><w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr>"
        "</w:style></w:styles>";
    // Note 7 stands before note 3 and is also referenced first, so numbering by identifier would
    // give another result than the expected one. The separator is a note that the body never
    // refers to, and it must not show.
    const std::string footnotes =
        "<w:footnotes><w:footnote w:id=\"0\" w:type=\"separator\"><w:p><w:r><w:t>-</w:t></w:r></w:p>"
        "</w:footnote><w:footnote w:id=\"7\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>Seven.</w:t></w:r>"
        "</w:p></w:footnote><w:footnote w:id=\"3\"><w:p><w:r><w:t>Three.</w:t></w:r></w:p></w:footnote>"
        "</w:footnotes>";
    // Here the body refers to 2, 5, 8 and 9 while the part begins with 5, so numbering by place in
    // the part would fail. Note 9 has an empty paragraph and still gets its line, "[iv]".
    const std::string endnotes =
        "<w:endnotes><w:endnote w:id=\"5\"><w:p><w:r><w:t>Five.</w:t></w:r></w:p></w:endnote><w:endnote "
        "w:id=\"2\"><w:p><w:r><w:t>Two.</w:t></w:r></w:p></w:endnote><w:endnote w:id=\"8\"><w:p><w:r><w:t>"
        "Eight.</w:t></w:r></w:p></w:endnote><w:endnote w:id=\"9\"><w:p/></w:endnote></w:endnotes>";
    // A tab is written as four spaces. In the table case the paragraphs a and b of one cell are
    // joined by a space, and the empty middle cell leaves two tabs in a row, hence the eight
    // spaces before c. A heading is parted from its neighbours by an empty line. Later checks pick
    // cases 4, 6 and 9 by index, so a new case belongs at the end.
    const ReaderCase cases[] = {
        {"runs, tab, break, entities",
         docx("<w:p><w:r><w:t xml:space=\"preserve\">One &amp; </w:t></w:r><w:r><w:t>two</w:t><w:tab/>"
              "<w:t>&#x416;&lt;</w:t><w:br/><w:t>three</w:t></w:r></w:p><w:p/><w:p><w:r><w:t> "
              "</w:t></w:r></w:p>"),
         "    One & two    \xD0\x96<\r\n    three\r\n"},
        {"tab stops in the properties are no tabs",
         docx("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>a</w:t>"
              "</w:r></w:p>"),
         "    a\r\n"},
        {"symbols, fields' results, deleted and fallback text",
         docx("<w:p><w:r><w:sym w:font=\"Symbol\" w:char=\"F0E0\"/><w:sym w:font=\"X\" w:char=\"2192\"/>"
              "</w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText>"
              "<w:t>code</w:t></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>12</w:t>"
              "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:del><w:r><w:delText>gone</w:delText>"
              "</w:r></w:del><w:moveFrom><w:r><w:t>moved</w:t></w:r></w:moveFrom><w:fldSimple "
              "w:instr=\"DATE\"><w:r><w:t> today</w:t></w:r></w:fldSimple>"
              "<mc:AlternateContent><mc:Choice><w:t> box</w:t></mc:Choice><mc:Fallback><w:t> box</w:t>"
              "</mc:Fallback></mc:AlternateContent></w:p>"),
         "    \xE2\x86\x92"
         "12 today box\r\n"},
        {"a table: cells parted by a tab, each row a paragraph",
         docx("<w:p><w:r><w:t>before</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p>"
              "<w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc><w:tc><w:p/></w:tc><w:tc><w:p><w:r><w:t>c</w:t>"
              "</w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>d</w:t></w:r></w:p></w:tc></w:tr></"
              "w:tbl>"),
         "    before\r\n    a b        c\r\n    d\r\n"},
        {"headings by style identifier, style name and outline level",
         docx("<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:r><w:t>Two</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:pStyle w:val=\"a1\"/></w:pPr><w:r><w:t>One</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr><w:r><w:t>Styled</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:outlineLvl w:val=\"2\"/></w:pPr><w:r><w:t>Three</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:pStyle w:val=\"Heading4\"/></w:pPr><w:r><w:t>Four</w:t></w:r></w:p>",
              {{"word/styles.xml", styles}}),
         "    Two\r\n\r\n    One\r\n\r\n    Styled\r\n\r\n    Three\r\n\r\n    Four\r\n"},
        {"footnotes follow the body in the order of their references",
         docx("<w:p><w:r><w:t>See</w:t></w:r><w:r><w:footnoteReference w:id=\"7\"/></w:r><w:r><w:t> and"
              "</w:t></w:r><w:r><w:footnoteReference w:id=\"3\"/></w:r></w:p>",
              {{"word/footnotes.xml", footnotes}}),
         "    See[1] and[2]\r\n    [1] Seven.\r\n    [2] Three.\r\n"},
        {"ODT: spans, spaces, tabs, breaks, white space collapsed",
         odt("<text:p>  One <text:span>two</text:span>\n  three<text:s text:c=\"3\"/>four<text:tab/>five"
             "<text:line-break/>six &amp; &#1046;</text:p><text:p/>"),
         "    One two three   four    five\r\n    six & \xD0\x96\r\n"},
        {"ODT: headings with their levels, lists, tables",
         odt("<text:h text:outline-level=\"2\">Part</text:h><text:list><text:list-item><text:p>item</text:p>"
             "</text:list-item></text:list><table:table><table:table-row><table:table-cell><text:p>a</text:p>"
             "</table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row>"
             "</table:table><text:h>Top</text:h>"),
         "    Part\r\n\r\n    item\r\n    a    b\r\n\r\n    Top\r\n\r\n"},
        {"ODT: notes follow the body, comments and changes are left out",
         odt("<text:p>Text<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>Note."
             "</text:p></text:note-body></text:note> end<office:annotation><text:p>remark</text:p>"
             "</office:annotation></text:p><text:tracked-changes><text:p>old</text:p></"
             "text:tracked-changes>"),
         "    Text[1] end\r\n    [1] Note.\r\n"},
        {"FB3: the body by the relations, read as FictionBook paragraphs",
         fb3("<section><title><p>Head</p></title><p>One &amp; &#x416;</p><p>Two</p></section>"),
         "    \r\n    \r\n    Head\r\n    \r\n    One & \xD0\x96\r\n    Two\r\n    "},
        {"endnotes after the footnotes, in Roman numerals, each in the order of its references",
         docx("<w:p><w:r><w:t>See</w:t></w:r><w:r><w:endnoteReference w:id=\"2\"/><w:footnoteReference "
              "w:id=\"7\"/><w:endnoteReference w:id=\"5\"/><w:endnoteReference w:id=\"8\"/>"
              "<w:endnoteReference w:id=\"9\"/></w:r></w:p>",
              {{"word/endnotes.xml", endnotes}, {"word/footnotes.xml", footnotes}}),
         "    See[i][1][ii][iii][iv]\r\n    [1] Seven.\r\n    [i] Two.\r\n    [ii] Five.\r\n    [iii] "
         "Eight.\r\n    [iv]\r\n"},
    };
    // The raw text is compared byte for byte, so the indents and the CR LF ends count as well as
    // the words. Each case has a fresh state and is told no format.
    for (const ReaderCase& c : cases) {
        DocumentState state;
        Loaded r = load(c.file, state);
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.text, c.text) << c.what;
        EXPECT_EQ(state.documentEncoding, UTF8) << c.what;
    }
    DocumentState state;
    Loaded headed = load(cases[4].file, state);
    // Two has its level from the style identifier Heading2, which the styles part does not define,
    // One from the name "heading 1", Styled from outline level 1 and Three from its own outline
    // level 2. The Heading4 paragraph is missing because level 4 makes no heading here, and its
    // text accordingly has no empty line after it.
    const std::vector<std::pair<int, std::string>> levels = {
        {2, "Two"}, {1, "One"}, {2, "Styled"}, {3, "Three"}};
    EXPECT_EQ(headed.headings, levels);
    EXPECT_EQ(state.documentFormat, DOCX);
    // The state is used again for loads of other kinds. Its format is not fixed, so each load
    // detects anew and overwrites what the last one left.
    EXPECT_EQ(load(cases[6].file, state).headings.size(), 0u);
    EXPECT_EQ(state.documentFormat, ODT);
    EXPECT_EQ(load(cases[9].file, state).headings, (std::vector<std::pair<int, std::string>>{{1, "Head"}}));
    EXPECT_EQ(state.documentFormat, FB3);

    // An FB3 book's sections' titles are its headings, as an FB2 book's are its chapters: by level, each
    // by its first line with its entities decoded, none from the notes or a section without a title.
    Loaded book =
        load(fb3("<section><title><p>Part &amp; &#x416;</p><p>Sub</p></title><section><p>x</p>"
                 "</section><section><title><p>Chapter &lt;1&gt;</p></title><p>One &amp; two</p>"
                 "</section></section><section><title><p> Last </p></title></section>"
                 "<notes><title><p>Notes</p></title><notebody id=\"n1\"><p>N</p></notebody></notes>"),
             state);
    // Levels follow the nesting: Part is at depth 1, the titled section inside it at depth 2, and
    // Last is back at 1. The second title line, Sub, is not part of the heading, and the spaces
    // around Last are trimmed.
    const std::vector<std::pair<int, std::string>> sections = {
        {1, "Part & \xD0\x96"}, {2, "Chapter <1>"}, {1, "Last"}};
    EXPECT_EQ(book.headings, sections);
    EXPECT_NE(book.text.find("    One & two\r\n"), std::string::npos) << book.text;
}

// A Markdown source and the raw text expected for it, with the indent of each paragraph and the CR
// LF ends.
struct MarkdownCase {
    const char* markdown;
    const char* text;
};

TEST(Markdown, MarkersGoAndTheTextStays) {
    // An unknown entity such as &bogus; stays as written. In the case with the div, which is an
    // HTML block, &nGt; stays too, although &mdash; is decoded, and the reference to a line feed,
    // &#10;, becomes a space and does not break the line.
    const MarkdownCase cases[] = {
        {"Lines of\none *paragraph* and **more**\n", "    Lines of one paragraph and more\r\n"},
        {"# Top\n\nSetext\n------\n", "    Top\r\n\r\n    Setext\r\n\r\n"},
        {"- one\n- two\n\n1. three\n", "    one\r\n    two\r\n    three\r\n"},
        {"A [link](http://x \"t\") and `code` and ![alt](i.png)\n", "    A link and code and alt\r\n"},
        {"&amp; &copy; &#1046; &bogus; \\*\n", "    & \xC2\xA9 \xD0\x96 &bogus; *\r\n"},
        {"hard  \nbreak <span>inline</span>\n", "    hard\r\n    break inline\r\n"},
        {"<div>\n<p>Block &amp; bold &mdash;&nGt;&#10;&bogus;</p>\n</div>\n\nafter\n",
         "    Block & bold \xE2\x80\x94&nGt; &bogus;\r\n    after\r\n"},
        {"    code line\n    second\n", "    code line\r\n    second\r\n"},
    };
    for (const MarkdownCase& c : cases) {
        DocumentState state;
        // The format is not fixed, so it is the name ending in .md that makes the loader read
        // these strings as Markdown.
        Loaded r = loadNamed(c.markdown, "notes.md", state);
        ASSERT_TRUE(r.ok) << c.markdown;
        EXPECT_EQ(r.text, c.text) << c.markdown;
    }
    DocumentState state;
    Loaded r = loadNamed("# A\n\n## B\n\ntext\n", "x.MARKDOWN", state);
    const std::vector<std::pair<int, std::string>> headings = {{1, "A"}, {2, "B"}};
    EXPECT_EQ(r.headings, headings);
    // A chosen format stands against the name; a name of another kind gives the detected format.
    DocumentState chosen;
    chosen.formatFixed = true;
    chosen.documentFormat = TXT;
    // Plain text keeps the # marker and gets no indent, so the marker is found at position 0. As
    // Markdown the text would begin with four spaces.
    EXPECT_EQ(loadNamed("# A\n", "x.md", chosen).text.find("# A"), 0u);
    DocumentState other;
    EXPECT_EQ(loadNamed("# A\n", "x.txt", other).text.find("# A"), 0u);
    EXPECT_EQ(other.documentFormat, TXT);
    // A zipped Markdown file is Markdown by its member's name.
    DocumentState zipped;
    // The state has no document name here, which leaves the member's name as the only sign of
    // Markdown.
    Loaded z = load(makeZip({{"notes/readme.md", "# Zipped\n"}}).bytes, zipped);
    EXPECT_EQ(z.text, "    Zipped\r\n\r\n");
    EXPECT_EQ(zipped.documentFormat, MD);
    EXPECT_FALSE(zipped.formatFixed);
}

// A name needs a dot before the ending, so "md" alone is no Markdown name, and case does not
// matter. A final .gz is passed over, which lets "c.md.gz" count while "f.gz" has nothing left
// that would.
TEST(Markdown, NamesAndEntities) {
    const struct {
        const char* name;
        bool markdown;
    } names[] = {{"a.md", true},   {"A.MD", true}, {"b.markdown", true}, {"c.md.gz", true},
                 {"d.txt", false}, {"md", false},  {"e.mdx", false},     {"f.gz", false}};
    for (const auto& n : names) EXPECT_EQ(isMarkdownName(n.name), n.markdown) << n.name;
    // Two places are needed because one named entity can stand for two code points.
    uint32_t codes[2] = {};
    const auto* amp = reinterpret_cast<const uint8_t*>("&amp;");
    // The length covers the whole reference with its & and semicolon, so it is 5 for &amp;. The
    // return value is the number of code points written.
    EXPECT_EQ(markdownEntity(amp, 5, codes), 1u);
    EXPECT_EQ(codes[0], uint32_t('&'));
    const auto* zero = reinterpret_cast<const uint8_t*>("&#0;");
    EXPECT_EQ(markdownEntity(zero, 4, codes), 1u);
    // A reference to code point 0 gives the replacement character U+FFFD, as CommonMark asks, so
    // no zero gets into the text.
    EXPECT_EQ(codes[0], 0xFFFDu);
    const auto* two = reinterpret_cast<const uint8_t*>("&NotEqualTilde;");
    // The name has 13 letters, 15 bytes with the & and the semicolon, and it stands for a base
    // character and a combining one.
    EXPECT_EQ(markdownEntity(two, 15, codes), 2u);
}

// A state as an earlier document would leave it. The numbers must stay the same as those in
// expectUntouched, which compares against them literally. The format is not fixed, so a refused
// file still goes through detection.
DocumentState sentinelState() {
    DocumentState s;
    std::strcpy(s.documentName, "shown.docx");
    s.documentFormat = FB2;
    s.documentEncoding = KOI8R;
    s.fileSize = 12345;
    s.markupLastBreak = 2;
    return s;
}

// Compares the four fields that a load writes when it succeeds. The document name is set in the
// sentinel but not compared.
void expectUntouched(const DocumentState& s, const char* what) {
    EXPECT_EQ(s.documentFormat, FB2) << what;
    EXPECT_EQ(s.documentEncoding, KOI8R) << what;
    EXPECT_EQ(s.fileSize, 12345u) << what;
    EXPECT_EQ(s.markupLastBreak, 2) << what;
}

// A file the loader must refuse, with the reason it must give.
struct Refusal {
    const char* what;
    std::string bytes;
    LoadFailure failure;
};

// Every damaged or hostile file of these formats is refused with the state as it was.
TEST(OfficeDocuments, DamagedAndHostileFilesAreRefused) {
    std::string real = readCorpus("docx/pandoc_debian-faq-ru_basic-defs.docx");
    std::string realOdt = readCorpus("odt/pandoc_pandoc-README.odt");
    ZipImage image = makeZip({{"word/document.xml", std::string(5000, 'a')}});
    std::string badCrc = image.bytes;
    // A zip archive keeps a member's CRC twice, at byte 14 of the local header and at byte 16 of
    // the central one. Both get the same wrong value, so the headers agree with each other and
    // only the check against the inflated bytes can fail.
    zipSet32(badCrc, image.localOffsets[0] + 14, 1);
    zipSet32(badCrc, image.centralOffsets[0] + 16, 1);

    // A document part that inflates to 1.5 GB while its archive takes about 1.5 MB.
    Bomb bomb = makeBomb("<w:t>", 1536);
    ZipRawMember bombMember;
    // A raw member takes a stream that is already deflated together with the CRC and size to
    // declare for it, so the text never has to exist in memory at its full size.
    bombMember.name = "word/document.xml";
    bombMember.data = bomb.stream;
    bombMember.crc = bomb.crc;
    bombMember.size = uint32_t(bomb.size);
    // The same stream declaring a small size: the reader stops where the size says, and the CRC fails.
    ZipRawMember lying = bombMember;
    lying.size = 1000;
    // Parts that are each within the limit but not together.
    Bomb half = makeBomb("<w:t>", 200);
    // Both begin as copies of the bomb's member. bigMain keeps only its name and takes the smaller
    // stream, then bigStyles becomes a copy of bigMain under the name of the styles part. Either
    // is accepted in size, but the two together are not.
    ZipRawMember bigMain = bombMember, bigStyles = bombMember;
    bigMain.data = half.stream;
    bigMain.crc = half.crc;
    bigMain.size = uint32_t(half.size);
    bigStyles = bigMain;
    bigStyles.name = "word/styles.xml";

    std::string gz = readCorpus("gz/fbsample.fb2.gz");
    std::string gzBadCrc = gz;
    // A gzip file ends with four bytes of CRC and four of length. The byte at size - 6 is
    // therefore the third of the CRC, and one flipped bit leaves the deflated data and the length
    // as they were.
    gzBadCrc[gz.size() - 6] = char(gzBadCrc[gz.size() - 6] ^ 1);

    // The truncated archives lose the end record that a zip is opened by. Cutting 20 bytes from
    // the gzip file takes the trailer of 8 and the last 12 bytes of the deflated data. From the
    // fb3 folder "../../body.xml" leads one step above the root of the archive.
    const Refusal cases[] = {
        {"DOCX truncated", real.substr(0, real.size() - 100), LoadBadArchive},
        {"DOCX cut in half", real.substr(0, real.size() / 2), LoadBadArchive},
        {"ODT truncated", realOdt.substr(0, realOdt.size() - 30), LoadBadArchive},
        {"CRC mismatch in the document part", badCrc, LoadBadArchive},
        {"zip bomb as the document part", makeRawZip({bombMember}).bytes, LoadTooLarge},
        {"zip bomb that lies about its size", makeRawZip({lying}).bytes, LoadBadArchive},
        {"parts too large together", makeRawZip({bigMain, bigStyles}).bytes, LoadTooLarge},
        {"FB3 whose body is missing", fb3("<p>x</p>", "nowhere.xml"), LoadBadArchive},
        {"FB3 whose body climbs out", fb3("<p>x</p>", "../../body.xml"), LoadBadArchive},
        {"gzip truncated", gz.substr(0, gz.size() - 20), LoadBadArchive},
        {"gzip with a wrong CRC", gzBadCrc, LoadBadArchive},
        {"gzip of only its header", gz.substr(0, 20), LoadBadArchive},
    };
    for (const Refusal& c : cases) {
        // A new sentinel for each case, so that a field changed by one refusal cannot hide or
        // cause a failure in the next.
        DocumentState state = sentinelState();
        Loaded r = load(c.bytes, state);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.failure, c.failure) << c.what;
        expectUntouched(state, c.what);
    }
}

// A gzip bomb stops at the limit, whatever it would give; below the limit it is read whole.
TEST(Gzip, InflatesNoMoreThanTheLimit) {
    std::string text(3u << 20, 'x');
    std::string packed = gzipOf(text);
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(packed.data()), packed.size()};
    DocumentFile file = memoryDocumentFile(memory);
    ASSERT_TRUE(startsWithGzip(file));
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // Three megabytes against a limit of one: the call fails, and the pointer has to stay null
    // because the test frees nothing for it.
    EXPECT_EQ(inflateGzip(file, 1u << 20, &bytes, &size), ZipTooLarge);
    EXPECT_EQ(bytes, nullptr);
    // The limit here equals the inflated size exactly, so it is the largest size allowed and not
    // the first one refused.
    ASSERT_EQ(inflateGzip(file, 3u << 20, &bytes, &size), ZipOk);
    EXPECT_EQ(size, text.size());
    std::free(bytes);
    // Two members one after another are one text, as gunzip reads them.
    std::string twice = gzipOf("one ") + gzipOf("two");
    MemoryDocument both = {reinterpret_cast<const uint8_t*>(twice.data()), twice.size()};
    ASSERT_EQ(inflateGzip(memoryDocumentFile(both), 100, &bytes, &size), ZipOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "one two");
    std::free(bytes);
}

// A format chosen for an office document reads its main part as a file of that format; an office
// format chosen for a plain file reads the file as that part.
TEST(OfficeDocuments, ChosenFormats) {
    std::string file = docx("<w:p><w:r><w:t>a &amp; b</w:t></w:r></w:p>");
    DocumentState asText;
    asText.formatFixed = true;
    asText.documentFormat = HTML;
    Loaded r = load(file, asText);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(asText.documentFormat, HTML);
    // Read as HTML the part keeps its entities in the raw text, where the DOCX reader would have
    // given "a & b".
    EXPECT_NE(r.text.find("a &amp; b"), std::string::npos);

    DocumentState asDocx;
    asDocx.formatFixed = true;
    asDocx.documentFormat = DOCX;
    // These bytes are no archive at all. With DOCX fixed they are taken directly as the document
    // part, and the entity is decoded.
    Loaded plain = load("<w:p><w:r><w:t>x &lt; y</w:t></w:r></w:p>", asDocx);
    EXPECT_EQ(plain.text, "    x < y\r\n");
    EXPECT_EQ(asDocx.documentEncoding, UTF8);
    // The display conversion decodes no entity of these formats again.
    EXPECT_EQ(displayUtf8(plain.text, UTF8, DOCX), "    x < y\r\n");
}

}  // namespace

namespace {

// A source that lets the converter see `step` more bytes each time it asks.
struct Trickle {
    // The source's full size; no answer goes beyond it.
    uint32_t total;
    uint32_t step;
    uint32_t asked = 0;
    // Called with the number of bytes the converter has already been shown, it answers with the
    // new number, not with the difference. For a total of 10 and a step of 4 the answers are 4, 8
    // and 10, and final is set with the last. The bytes are in memory from the start; only the
    // count is held back.
    static uint32_t more(void* context, uint32_t have, bool* final) {
        auto& t = *static_cast<Trickle*>(context);
        ++t.asked;
        uint32_t n = have + t.step < t.total ? have + t.step : t.total;
        *final = n == t.total;
        return n;
    }
};

// Takes one part out of an archive by its full name. A part that is missing or cannot be read
// gives an empty string, so a caller that needs it has to check the size.
std::string docxPart(const std::string& docx, const char* name) {
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(docx.data()), docx.size()};
    DocumentFile file = memoryDocumentFile(memory);
    ZipArchive zip;
    EXPECT_EQ(openZip(file, zip), ZipOk);
    std::string part;
    int32_t index = findZipEntry(zip, name, uint32_t(std::strlen(name)));
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (index >= 0 && readZipEntry(zip, uint32_t(index), kMaxMemberSize, &bytes, &size) == ZipOk)
        part.assign(reinterpret_cast<char*>(bytes), size);
    // If nothing was read the pointer is still null, and free accepts null.
    std::free(bytes);
    closeZip(zip);
    return part;
}

// Converts a document part whole when step is 0 and otherwise through a Trickle source. Each
// heading is appended to the text as offset and level, for example "|120:1", so comparing two
// strings compares the headings as well.
std::string convertedDocx(const std::string& xml, const std::string& footnotes, uint32_t step) {
    OutputBlock out;
    // Only 64 bytes to begin with, so a real document makes the block grow while it is being
    // converted.
    EXPECT_TRUE(openOutput(out, 64));
    HeadingList headings;
    ParagraphWriter w;
    w.out = &out;
    w.headings = &headings;
    DocxStyles styles;
    DocxNotes notes = {reinterpret_cast<const uint8_t*>(footnotes.data()), uint32_t(footnotes.size()),
                       nullptr, 0};
    const auto* bytes = reinterpret_cast<const uint8_t*>(xml.data());
    if (step == 0) {
        EXPECT_TRUE(convertDocx(bytes, uint32_t(xml.size()), styles, notes, w));
    } else {
        Trickle trickle = {uint32_t(xml.size()), step};
        XmlSource source = {Trickle::more, &trickle};
        // The 0 is the number of bytes visible at the start, so the converter has to ask the
        // source before it can read anything.
        EXPECT_TRUE(convertDocxGradually(bytes, 0, source, styles, notes, w));
        // Shows that the text really came in steps: 10,000 bytes in steps of 4,096 need at least
        // two requests. A reader that took the whole part at once would pass the text comparison
        // but not this one.
        EXPECT_GE(trickle.asked, xml.size() / step);
    }
    std::string text(reinterpret_cast<char*>(out.data), out.length);
    for (uint32_t i = 0; i < headings.count; ++i)
        text += "|" + std::to_string(headings.entries[i].offset) + ":" +
                std::to_string(headings.entries[i].level);
    std::free(out.data);
    releaseHeadings(headings);
    return text;
}

}  // namespace

// The document part read while it is still coming gives the text of the part read whole, wherever
// the bytes stop: inside a tag, a quoted value, an entity, a comment, a CDATA section, a UTF-8 form.
TEST(OfficeDocuments, ADocumentReadWhileItComesGivesTheTextOfTheWhole) {
    std::string docx = readCorpus("docx/pandoc_fbsample.docx");
    std::string xml = docxPart(docx, "word/document.xml"), notes = docxPart(docx, "word/footnotes.xml");
    ASSERT_GT(xml.size(), 10000u);
    // Comments, CDATA and a processing instruction where pandoc writes none.
    size_t body = xml.find("<w:body>") + 8;
    xml.insert(body, "<!-- a <w:t>comment</w:t> --><?pi x?><w:p><w:r><w:t><![CDATA[a < b & c]]> &amp; "
                     "&#x416;</w:t></w:r></w:p>");
    std::string whole = convertedDocx(xml, notes, 0);
    // The later comparisons only show that the ways of reading agree with each other. This one
    // ties them to the right text: the CDATA characters come through as they are, and both
    // entities are decoded.
    ASSERT_NE(whole.find("a < b & c & \xD0\x96"), std::string::npos);
    // A step of 1 stops after each byte and so inside each construct; 3 and 17 stop at shifting
    // places, and 4096 lets most constructs through uncut.
    for (uint32_t step : {1u, 3u, 17u, 4096u}) EXPECT_EQ(convertedDocx(xml, notes, step), whole) << step;
}

// Through the loader, with the part inflated on a helper thread and without: the same text, headings
// and failures, for real files and a document of several megabytes.
TEST(OfficeDocuments, TheHelperThreadChangesNothingOfTheLoad) {
    // Words of letters drawn at random, so that the part deflates as text does (the helper reads only a
    // part that declares no more than 16 times its compressed bytes).
    std::string big = docx([] {
        std::string body;
        // The seed is fixed, so each run builds the same document. Letters come from the bits
        // above the lowest 16, as the low bits of such a generator repeat after short periods.
        uint32_t seed = 1;
        for (int i = 0; i < 20000; ++i) {
            std::string words;
            // A paragraph has 12 to 41 words of 2 to 8 letters each.
            for (int k = 0; k < 12 + i % 30; ++k) {
                for (int c = 0; c < 2 + k % 7; ++c) {
                    seed = seed * 1103515245u + 12345u;
                    words += char('a' + (seed >> 16) % 26);
                }
                words += ' ';
            }
            body += "<w:p><w:pPr><w:pStyle w:val=\"Heading" + std::to_string(i % 7) +
                    "\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Paragraph " + std::to_string(i) +
                    " &amp; \xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0 " + words +
                    "</w:t></w:r><w:r><w:tab/><w:t>end</w:t></w:r></w:p>";
        }
        return body;
    }());
    // The part is packed again on its own so that its central header can be found at
    // centralOffsets[0]. At byte 24 of that header is the inflated size and at byte 20 the
    // compressed one, the two numbers the ratio of 16 is about.
    ZipImage parts = makeZip({{"word/document.xml", docxPart(big, "word/document.xml")}});
    ASSERT_LT(zipGet32(parts.bytes, parts.centralOffsets[0] + 24),
              16 * zipGet32(parts.bytes, parts.centralOffsets[0] + 20));
    ZipImage image = makeZip({{"word/document.xml", std::string(3u << 20, 'a')}});
    // A wrong CRC in both headers again: the loads with and without the helper have to refuse the
    // file for the same reason.
    zipSet32(image.bytes, image.localOffsets[0] + 14, 1);
    zipSet32(image.bytes, image.centralOffsets[0] + 16, 1);
    const std::string files[] = {readCorpus("docx/pandoc_fbsample.docx"),
                                 readCorpus("docx/pandoc_debian-faq-ru_basic-defs.docx"), big, image.bytes,
                                 big.substr(0, big.size() - 5000)};
    for (const std::string& file : files) {
        // Two states, so that nothing the first load leaves behind can steer the second.
        DocumentState a, b;
        setGradualReading(false);
        Loaded whole = load(file, a);
        // The switch outlasts the call. It is on after the last round, so the load after the loop
        // also runs with it on.
        setGradualReading(true);
        Loaded gradual = load(file, b);
        EXPECT_EQ(gradual.ok, whole.ok);
        EXPECT_EQ(gradual.failure, whole.failure);
        // Compared with EXPECT_TRUE so that a difference does not print megabytes of text.
        EXPECT_TRUE(gradual.text == whole.text);
        EXPECT_EQ(gradual.headings, whole.headings);
        EXPECT_EQ(a.documentFormat, b.documentFormat);
    }
    DocumentState state;
    Loaded r = load(big, state);
    ASSERT_TRUE(r.ok);
    EXPECT_GT(r.text.size(), 3u << 20);
    // Styles run from Heading0 to Heading6 and only 1 to 3 make headings, three in each seven
    // paragraphs. 20,000 is 2,857 groups of seven and one paragraph more, which has Heading0, so
    // the count is 8,571, the same as the rounded-down division.
    EXPECT_EQ(r.headings.size(), 20000u * 3 / 7);
}
