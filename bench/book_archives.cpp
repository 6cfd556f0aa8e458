/*
 * Packs the benchmark book as a zipped FictionBook, an EPUB, an HTML file and a DOCX, once, on the
 * first call of bookArchives, which has benchInputs make the texts before it. The HTML is turned
 * into UTF-8 and then read twice: makeDocx picks out its headings and paragraphs, and
 * makeBookArchives cuts it at the headings into EPUB chapters. Deflate streams and the sizes
 * before compression are kept beside the archives, and inflateEach unpacks such pairs with zlib
 * alone. manyItemrefsBook stands apart and makes a small EPUB with a very long spine.
 */
#include "bench/book_archives.h"

#include <zlib.h>

#include <cstdlib>

#include "bench/bench_inputs.h"
#include "tests/zip_writer.h"

namespace {

// The body goes in as it stands, so it must already be escaped and have its tags closed.
std::string xhtmlChapter(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html "
           "xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
           "<title>Chapter</title>\n</head>\n<body>\n" +
           body + "</body>\n</html>\n";
}

// The HTML file's headings and paragraphs as a DOCX, in the markup pandoc writes (the text is escaped
// alike in both).
void makeDocx(const std::string& html, BookArchives& a) {
    std::string body;
    size_t at = 0;
    for (;;) {
        size_t h = html.find("<h2>", at), p = html.find("<p>", at);
        // For a tag not found, find answers npos, the largest size_t, so the smaller of the two is
        // the nearer tag that exists, and it is npos only when neither is left.
        size_t next = h < p ? h : p;
        if (next == std::string::npos) break;
        bool heading = next == h;
        size_t start = next + (heading ? 4 : 3);
        size_t end = html.find(heading ? "</h2>" : "</p>", start);
        if (end == std::string::npos) break;
        body += std::string("<w:p><w:pPr><w:pStyle w:val=\"") + (heading ? "Heading2" : "BodyText") +
                "\" /></w:pPr><w:r><w:t xml:space=\"preserve\">" + html.substr(start, end - start) +
                "</w:t></w:r></w:p>\n";
        // The closing tag matches neither of the searched strings, so the search goes on from it
        // to the next block.
        at = end;
    }
    std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        body + "<w:sectPr /></w:body></w:document>";
    a.docxDocumentBytes = document.size();
    const std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles><w:style w:type=\"paragraph\" "
        "w:styleId=\"Heading2\"><w:name w:val=\"heading 2\" /></w:style></w:styles>";
    // The document part deflated at zlib's level 6, as the EPUB's chapters, and kept for the bare
    // inflate beside the load.
    a.docxDeflated = rawDeflate(document, 6);
    std::vector<ZipRawMember> members(4);
    const std::string names[] = {"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                 "word/styles.xml"};
    const std::string bytes[] = {"<?xml version=\"1.0\"?><Types/>", "<?xml version=\"1.0\"?><Relationships/>",
                                 document, styles};
    for (size_t i = 0; i < members.size(); ++i) {
        members[i].name = names[i];
        // The document part is deflated already and must be the very stream kept for the bare
        // inflate; the others are packed here. The CRC and the size are those of the bytes before
        // compression, as a zip directory records them.
        members[i].data = i == 2 ? a.docxDeflated : rawDeflate(bytes[i], 6);
        members[i].crc = crcOf(bytes[i]);
        members[i].size = uint32_t(bytes[i].size());
    }
    a.docx = makeRawZip(members).bytes;
}

BookArchives makeBookArchives() {
    const BenchInputs& in = benchInputs();
    BookArchives a;
    a.fb2Deflated = rawDeflate(in.fb2, 6);
    ZipRawMember fb2;
    fb2.name = "book.fb2";
    fb2.data = a.fb2Deflated;
    fb2.crc = crcOf(in.fb2);
    fb2.size = uint32_t(in.fb2.size());
    a.fb2Zip = makeRawZip({fb2}).bytes;
    a.fb2Size = fb2.size;

    // The HTML text in UTF-8, cut into chapters at its headings.
    std::string html = utf8FromCp1251(in.html);
    a.html = html;
    makeDocx(html, a);
    // 7 is the length of the body tag with its line end, so the first chapter starts right at the
    // first heading.
    size_t bodyStart = html.find("<body>\n") + 7, bodyEnd = html.rfind("</body>");
    std::vector<ZipMemberToWrite> members = {{"mimetype", "application/epub+zip", false}};
    std::string manifest, spine;
    for (size_t at = bodyStart, n = 0; at < bodyEnd; ++n) {
        // Searching from at + 1 passes over the heading this chapter starts with; from at itself
        // the chapter would be empty and the loop would never advance. After the last heading the
        // chapter runs to the end of the body.
        size_t next = html.find("<h2>", at + 1);
        if (next == std::string::npos || next > bodyEnd) next = bodyEnd;
        std::string name = "chapter" + std::to_string(n) + ".xhtml";
        std::string chapter = xhtmlChapter(html.substr(at, next - at));
        // The href is relative to the package's folder, so text/chapter0.xhtml names the member
        // OEBPS/text/chapter0.xhtml.
        manifest += "<item id=\"c" + std::to_string(n) + "\" href=\"text/" + name +
                    "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"c" + std::to_string(n) + "\"/>\n";
        // Stream and size are added together because inflateEach pairs them by index.
        a.deflated.push_back(rawDeflate(chapter, 6));
        a.chapterSizes.push_back(uint32_t(chapter.size()));
        a.chapterBytes += chapter.size();
        members.push_back({"OEBPS/text/" + name, chapter});
        at = next;
    }
    // The package can be written only when the chapters are known, so the container and the
    // package are inserted at 1 and 2 afterwards. The mimetype member stays first, where EPUB
    // requires it.
    members.insert(members.begin() + 1,
                   {"META-INF/container.xml",
                    "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
                    "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"});
    members.insert(members.begin() + 2,
                   {"OEBPS/content.opf", "<?xml version=\"1.0\"?><package><manifest>\n" + manifest +
                                             "</manifest><spine>\n" + spine + "</spine></package>"});
    a.epub = makeZip(members).bytes;
    return a;
}

}  // namespace

std::string manyItemrefsBook(uint32_t itemrefs) {
    std::string escaped, name;
    // 333 times %61, the escape of the letter a, makes the 999 characters of the href; the member
    // itself is named with the 333 plain letters.
    for (int i = 0; i < 333; ++i) {
        escaped += "%61";
        name += 'a';
    }
    std::string package = "<?xml version=\"1.0\"?><package><manifest><item id=\"c\" href=\"" + escaped +
                          ".xhtml\" media-type=\"application/xhtml+xml\"/></manifest><spine>";
    package.reserve(package.size() + size_t(itemrefs) * 20 + 32);
    // An itemref is 20 characters long, the figure used for the reserve above: 200,000 of them
    // come to 4,000,000 bytes.
    for (uint32_t i = 0; i < itemrefs; ++i) package += "<itemref idref=\"c\"/>";
    package += "</spine></package>";
    return makeZip({{"mimetype", "application/epub+zip", false},
                    {"META-INF/container.xml",
                     "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"OPS/p.opf\"/>"
                     "</rootfiles></container>"},
                    {"OPS/p.opf", package},
                    {"OPS/" + name + ".xhtml", xhtmlChapter("<p>Again.</p>\n")}})
        .bytes;
}

const BookArchives& bookArchives() {
    static const BookArchives archives = makeBookArchives();
    return archives;
}

// There must be a size for each stream, with room for all its data, because the whole output is
// asked for in one call of inflate.
void inflateEach(const std::vector<std::string>& streams, const std::vector<uint32_t>& sizes) {
    for (size_t i = 0; i < streams.size(); ++i) {
        auto* out = static_cast<uint8_t*>(std::malloc(sizes[i]));
        z_stream z = {};
        // Negative window bits tell zlib to expect a bare deflate stream without its own header
        // and checksum, which is how zip members are held.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(streams[i].data()));
        z.avail_in = uInt(streams[i].size());
        z.next_out = out;
        z.avail_out = sizes[i];
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        std::free(out);
    }
}
