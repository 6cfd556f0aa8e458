/*
 * Packs the book from benchInputs as a zipped FictionBook and as an EPUB, keeping the separate
 * deflate streams and sizes that inflateEach needs to time zlib alone. The books are built once,
 * on the first call of bookArchives. Streams and sizes are parallel lists, so entry i of one must
 * describe entry i of the other.
 */
#include "bench/book_archives.h"

#include <zlib.h>

#include <cstdlib>

#include "bench/bench_inputs.h"
#include "tests/zip_writer.h"

namespace {

std::string xhtmlChapter(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html "
           "xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
           "<title>Chapter</title>\n</head>\n<body>\n" +
           body + "</body>\n</html>\n";
}

BookArchives makeBookArchives() {
    const BenchInputs& in = benchInputs();
    BookArchives a;
    a.fb2Deflated = rawDeflate(in.fb2, 6);
    ZipRawMember fb2;
    fb2.name = "book.fb2";
    fb2.data = a.fb2Deflated;
    // The CRC and the size are those of the uncompressed text, while the data is the finished
    // deflate stream.
    fb2.crc = crcOf(in.fb2);
    fb2.size = uint32_t(in.fb2.size());
    a.fb2Zip = makeRawZip({fb2}).bytes;
    a.fb2Size = fb2.size;

    // The HTML text in UTF-8, cut into chapters at its headings.
    std::string html = utf8FromCp1251(in.html);
    a.html = html;
    // The 7 is the length of "<body>\n", so the first chapter begins right after that line.
    size_t bodyStart = html.find("<body>\n") + 7, bodyEnd = html.rfind("</body>");
    std::vector<ZipMemberSpec> members = {{"mimetype", "application/epub+zip", false}};
    std::string manifest, spine;
    for (size_t at = bodyStart, n = 0; at < bodyEnd; ++n) {
        // Searching from at + 1 skips the heading this chapter starts with; the last chapter ends
        // at "</body>".
        size_t next = html.find("<h2>", at + 1);
        if (next == std::string::npos || next > bodyEnd) next = bodyEnd;
        std::string name = "chapter" + std::to_string(n) + ".xhtml";
        std::string chapter = xhtmlChapter(html.substr(at, next - at));
        manifest += "<item id=\"c" + std::to_string(n) + "\" href=\"text/" + name +
                    "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"c" + std::to_string(n) + "\"/>\n";
        a.deflated.push_back(rawDeflate(chapter, 6));
        a.chapterSizes.push_back(uint32_t(chapter.size()));
        // Counts the XHTML wrapper of each chapter as well as its text.
        a.chapterBytes += chapter.size();
        members.push_back({"OEBPS/text/" + name, chapter});
        at = next;
    }
    // These two go in after the loop because the package needs the finished manifest and spine.
    // Positions 1 and 2 keep "mimetype" first, as an EPUB container requires.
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

const BookArchives& bookArchives() {
    static const BookArchives archives = makeBookArchives();
    return archives;
}

void inflateEach(const std::vector<std::string>& streams, const std::vector<uint32_t>& sizes) {
    for (size_t i = 0; i < streams.size(); ++i) {
        auto* out = static_cast<uint8_t*>(std::malloc(sizes[i]));
        z_stream z = {};
        // Negative window bits select raw deflate, with no zlib header or checksum, which is how
        // zip members are stored.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(streams[i].data()));
        z.avail_in = uInt(streams[i].size());
        z.next_out = out;
        z.avail_out = sizes[i];
        // Z_FINISH asks for the whole stream in one call, which works because the output block has
        // the member's full size.
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        std::free(out);
    }
}
