// The 10 MB book of the benchmark inputs as books come: its FictionBook zipped alone, and its HTML text
// in UTF-8 as an EPUB of one XHTML document per chapter, as one HTML file and as a DOCX (its headings
// and paragraphs in WordprocessingML as pandoc writes them); with the deflate streams
// the archives hold, for zlib's bare inflate of the same members. The host archive benchmarks and the
// open benchmark of the Win32 build read the same books.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BookArchives {
    std::string fb2Zip;                 // the book's FictionBook, zipped alone
    std::string epub;                   // the same text as an EPUB, one document per chapter
    std::string html;                   // that text as one HTML file, UTF-8 like the book
    std::string docx;                   // the same headings and paragraphs as a Word document
    uint64_t docxDocumentBytes = 0;     // its word/document.xml
    std::string docxDeflated;           // that part as the archive holds it
    std::vector<std::string> deflated;  // the EPUB's chapters as the archive holds them
    std::vector<uint32_t> chapterSizes;
    std::string fb2Deflated;
    uint32_t fb2Size = 0;
    uint64_t chapterBytes = 0;
};

const BookArchives& bookArchives();

// A small book whose spine names its one chapter `itemrefs` times, through a manifest href of 999
// escaped characters: the spine reader must not resolve that href once per itemref. 838,000 itemrefs
// (a package of 16 MB, an archive of about 45 KB) are refused by the budget; 200,000 open.
constexpr uint32_t kRefusedSpineRefs = 838000;
constexpr uint32_t kLongSpineRefs = 200000;
std::string manyItemrefsBook(uint32_t itemrefs);

// zlib alone: each deflate stream inflated whole into a block of its known size, then released.
void inflateEach(const std::vector<std::string>& streams, const std::vector<uint32_t>& sizes);
