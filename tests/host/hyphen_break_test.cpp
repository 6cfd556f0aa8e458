// The breaker with hyphenation: where lines end inside words, as a table of texts laid out in a font
// whose every character is 10 pixels wide, hyphen included.
#include <gtest/gtest.h>

#include <string>

#include "view/hyphen_break.h"
#include "view/line_breaker.h"
#include "view/line_table.h"
#include "widths_support.h"

namespace {

// The lines of the text `chars` characters wide, joined by "|", each line that ends inside a word
// followed by the "-" it shows, a soft hyphen written "~"; every line checked to fit.
std::u16string layout(Hyphenator& hyphenator, const std::u16string& t, uint32_t chars, bool hyphenate,
                      HyphenLanguage declared = kNoHyphenation) {
    TestWidths widths(10);
    LineHyphenation h;
    h.hyphenator = &hyphenator;
    h.declared = declared;
    LineTable table =
        breakLines(t.data(), uint32_t(t.size()), widths.table(), 10 * chars, hyphenate ? &h : nullptr);
    std::u16string out;
    for (uint32_t i = 0; i < lineCount(table); ++i) {
        uint32_t start = lineStart(table, i), end = lineEnd(table, i, uint32_t(t.size()));
        std::u16string line = t.substr(start, end - start);
        bool hyphen = hyphenate && endsInsideWord(t.data(), uint32_t(t.size()), end);
        std::u16string visible = line;
        while (!visible.empty() &&
               (visible.back() == u' ' || visible.back() == u'\n' || visible.back() == u'\r'))
            visible.pop_back();
        uint32_t width = uint32_t(visible.size()) + (hyphen || (!visible.empty() && visible.back() == 0xAD));
        for (char16_t c : visible) width -= c == 0xAD ? 1 : 0;
        EXPECT_LE(width, chars) << " line " << i;
        for (char16_t& c : line) {
            if (c == 0xAD) c = u'~';
        }
        if (i) out += u"|";
        out += line;
        if (hyphen) out += u"-";
    }
    releaseLineTable(table);
    return out;
}

TEST(HyphenBreak, Rules) {
    struct Case {
        const char16_t* text;
        uint32_t chars;
        const char16_t* without;
        const char16_t* with;
    };
    const Case cases[] = {
        // The longest prefix that fits with its hyphen, again on the next line.
        {u"the hyphenation of words", 12, u"the |hyphenation |of words", u"the hyphen-|ation of |words"},
        {u"the hyphenation of words", 8, u"the |hyphenat|ion of |words", u"the hy-|phen-|ation of |words"},
        {u"abcdefg hyphenation", 9, u"abcdefg |hyphenati|on", u"abcdefg |hyphen-|ation"},
        // Two letters stay on each side: the patterns' "о-азис" is no place.
        {u"я оазис там", 4, u"я |оази|с |там", u"я |оа-|зис |там"},
        {u"я авиатор там", 8, u"я |авиатор |там", u"я авиа-|тор там"},
        // Capitals only and digits: never.
        {u"the HYPHENATION of words", 12, u"the |HYPHENATION |of words", u"the |HYPHENATION |of words"},
        {u"the hyphenation2 of words", 12, u"the |hyphenation2 |of words", u"the |hyphenation2 |of words"},
        // The last word of a paragraph stays whole.
        {u"so the hyphenation\r\nof words", 12, u"so the |hyphenation\r\n|of words",
         u"so the |hyphenation\r\n|of words"},
        {u"so the hyphenation", 12, u"so the |hyphenation", u"so the |hyphenation"},
        // Soft hyphens are places too, the patterns' places beside them; at the line's end the soft
        // hyphen is the hyphen.
        {u"the hyphe\u00ADnation of", 12, u"the hyphe~|nation of", u"the hyphe~n-|ation of"},
        {u"the hy\u00ADphenation of", 8, u"the hy~|phenatio|n of", u"the hy~|phen-|ation of"},
        // A word longer than the line: broken at its places, cut only where it has none, with room
        // for the hyphen the cut then shows.
        {u"hyphenationhyphenation", 12, u"hyphenationh|yphenation", u"hyphenation-|hyphenation"},
        {u"xxxxxxxxxxxxxxxxxxxxxx", 10, u"xxxxxxxxxx|xxxxxxxxxx|xx", u"xxxxxxxxx-|xxxxxxxxx-|xxxx"},
        // Russian by its letters, or as the book says.
        {u"Она перенос да", 10, u"Она |перенос да", u"Она пере-|нос да"},
    };
    Hyphenator hyphenator = {};
    for (const Case& c : cases) {
        EXPECT_EQ(layout(hyphenator, c.text, c.chars, false), c.without);
        EXPECT_EQ(layout(hyphenator, c.text, c.chars, true), c.with);
    }
    releaseHyphenator(hyphenator);
}

}  // namespace
