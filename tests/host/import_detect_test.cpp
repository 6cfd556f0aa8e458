/*
 * Runs detectFormat over short in-memory samples and compares the format it reports with the
 * expected one. A table of named samples covers the signatures, the XML declaration with its root,
 * the html tag and the end-tag fallback, including inputs that meet two rules at once. A second
 * test pins the edge of the 3000-byte window by moving one end tag by a single byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "import/loader.h"

namespace {

// The length comes from size(), so an empty sample reaches detectFormat as length 0.
DocumentFormat detect(const std::string& s) {
    return detectFormat(reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size()));
}

struct DetectCase {
    const char* name;
    std::string sample;
    DocumentFormat format;
};

TEST(DetectFormat, Cases) {
    // Fills the whole window, so whatever is appended starts at offset 3000 or later.
    const std::string pad3000(3000, 'x');
    const std::string fbRoot = "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">";
    const DetectCase cases[] = {
        {"RTF signature", "{\\rtf1\\ansi hello}", RTF},
        {"RTF signature beats markup", "{\\rtf1<html></html>", RTF},
        {"another digit is no RTF", "{\\rtf2\\ansi hello}", TXT},
        {"another digit with an end tag", "{\\rtf2 a</b>", HTML},
        {"only the signature", "{\\rtf1", RTF},
        {"plain text", "Just some words.\r\nAnd more.", TXT},
        {"empty", "", TXT},
        {"FictionBook", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + fbRoot + "<body></body>", FB2},
        {"upper-case XML, lower-case root", "<?XML version=\"1.0\"?>\n<fictionbook>", FB2},
        {"declaration ended by a tab", "<?xml\tversion=\"1.0\"?><FictionBook>", FB2},
        {"no white space after xml", "<?xml-stylesheet href=\"a\"?><FictionBook>", TXT},
        {"second declaration is tried", "<?xml-stylesheet?><?xml version=\"1.0\"?><FictionBook>", FB2},
        {"root without a declaration is an html tag test", "<FictionBook><body>a</body>", HTML},
        {"root ending at the window's end", "<?xml version=\"1.0\"?><FictionBook", FB2},
        {"root after byte 3000 with an end tag", "<?xml version=\"1.0\"?></x>" + pad3000 + fbRoot, HTML},
        {"root after byte 3000 without an end tag", "<?xml version=\"1.0\"?>" + pad3000 + fbRoot, TXT},
        {"html tag in mixed case", "<!DOCTYPE x><HtMl lang=ru><body>text", HTML},
        {"html tag needs 7 bytes of the window", "text <html>", TXT},
        {"html tag with 7 bytes of the window", "text <html >", HTML},
        {"fewer than 7 bytes after the lt: the end-tag test decides", "a</b> <html", HTML},
        {"a short tag ends the html test", "<b>x<i>", TXT},
        {"lt after byte 3000", pad3000 + "<html><body></body></html>", TXT},
        {"end tag in a formula", "if a</b then c", HTML},
        {"lt without an end tag", "a < b and c > d", TXT},
    };
    // EXPECT_EQ lets the remaining cases run after a mismatch, and the name tells which one
    // failed.
    for (const DetectCase& c : cases) EXPECT_EQ(detect(c.sample), c.format) << c.name;
}

TEST(DetectFormat, OnlyTheWindowIsSearched) {
    // An end tag that straddles the window's end is not seen; one inside it is.
    std::string sample(2999, 'x');
    // The "<" is at offset 2999, the window's last byte, and the "/" at 3000 falls outside.
    EXPECT_EQ(detect(sample + "</p>"), TXT);
    sample.pop_back();
    // One byte less puts "</" at offsets 2998 and 2999; that pair is enough, though "p>" still
    // lies beyond the window.
    EXPECT_EQ(detect(sample + "</p>"), HTML);
}

}  // namespace
