// The text on screen beyond Windows-1251: the languages of Europe, Chinese, Hebrew and Arabic drawn as
// the book wrote them (not as the best fit of the code page gave them), every character in a font that
// has it, and the characters with rules drawn as the rules say.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "import/cp1251.h"
#include "support_win.h"
#include "base/app_state_win.h"
#include "view/char_widths_win.h"
#include "view/view_handles_win.h"
#include "view/line_table.h"
#include "view/unit_rules.h"
#include "view/view_records_win.h"

namespace {

using MainWindow = MainWindowTest;

struct Language {
    const char* name;
    std::u16string text;
};

const Language kLanguages[] = {
    {"French", u"Le ch\u00E2teau ferm\u00E9 o\u00F9 na\u00EFt l'\u0153uvre, \u00E7a et l\u00E0"},
    {"German", u"Gr\u00FC\u00DFe aus K\u00F6ln: \u00C4rger \u00FCber die Stra\u00DFen"},
    {"Polish", u"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144, \u0141\u00F3d\u017A"},
    {"Czech", u"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148 \u00FAp\u011Bl "
              u"\u010F\u00E1belsk\u00E9 \u00F3dy"},
    {"Greek", u"\u039E\u03B5\u03C3\u03BA\u03B5\u03C0\u03AC\u03B6\u03C9 \u03C4\u03B7\u03BD "
              u"\u03C8\u03C5\u03C7\u03BF\u03C6\u03B8\u03CC\u03C1\u03B1 "
              u"\u03B2\u03B4\u03B5\u03BB\u03C5\u03B3\u03BC\u03AF\u03B1"},
    {"Russian with stress marks",
     u"\u0417\u0430\u0301\u043C\u043E\u043A \u0438 \u0437\u0430\u043C\u043E\u0301\u043A, "
     u"\u043C\u0443\u0301\u043A\u0430 \u0438 \u043C\u0443\u043A\u0430\u0301"},
    {"Chinese", u"\u6211\u80FD\u541E\u4E0B\u73BB\u7483\u800C\u4E0D\u4F24\u8EAB\u4F53\u3002"},
    {"Hebrew", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"},
    {"Arabic", u"\u0627\u0644\u0643\u062A\u0627\u0628 \u0627\u0644\u0639\u0631\u0628\u064A"},
};

// The text as the Windows-1251 display text showed it: every character its best fit in the code page,
// or '?'.
std::u16string bestFitTwin(const std::u16string& text) {
    std::u16string twin;
    for (char16_t unit : text) {
        uint8_t byte = unicodeTo1251(unit);
        twin += char16_t(kUnicodeOf1251.unit[byte] ? kUnicodeOf1251.unit[byte] : byte);
    }
    return twin;
}

ViewPicture pictureOf(const std::u16string& text) {
    installUnits(text + u"\r\n");
    return captureView();
}

TEST_F(MainWindow, LanguagesAreDrawnAsWrittenNotAsTheirBestFit) {
    setViewClientSize(900, 300);
    for (const Language& language : kLanguages) {
        std::u16string twin = bestFitTwin(language.text);
        ASSERT_NE(twin, language.text) << language.name;
        ViewPicture written = pictureOf(language.text), fitted = pictureOf(twin);
        EXPECT_NE(written.pixels, fitted.pixels) << language.name;
        EXPECT_EQ(written.pixels, pictureOf(language.text).pixels) << language.name << ", drawn again";
    }
}

// Whether the font has a glyph of its own for the unit.
bool hasGlyph(HDC dc, HFONT font, char16_t unit) {
    HGDIOBJ before = SelectObject(dc, font);
    wchar_t units[1] = {wchar_t(unit)};
    WORD glyph = 0xFFFF;
    bool found =
        GetGlyphIndicesW(dc, units, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR && glyph != 0xFFFF;
    SelectObject(dc, before);
    return found;
}

// Every character of the languages is drawn in a font that has it: the view font, or the font the
// widths cache chose for it, measured with it too.
TEST_F(MainWindow, EveryCharacterIsDrawnInAFontThatHasIt) {
    HDC dc = CreateCompatibleDC(appState.viewDC);
    for (const Language& language : kLanguages) {
        installUnits(language.text);
        for (char16_t unit : language.text) {
            uint8_t index = drawingFontOf(unit);
            HFONT font = index ? fallbackFont(index) : viewHandles.font;
            ASSERT_NE(font, nullptr) << language.name;
            EXPECT_TRUE(hasGlyph(dc, font, unit)) << language.name << " U+" << std::hex << unsigned(unit);
            if (unit == 0x0301) continue;  // a combining mark has no advance
            HGDIOBJ before = SelectObject(dc, font);
            INT width = 0;
            GetCharWidth32W(dc, unit, unit, &width);
            SelectObject(dc, before);
            EXPECT_EQ(unitWidth(viewHandles.charWidths, unit), width)
                << language.name << " U+" << std::hex << unsigned(unit);
        }
    }
    DeleteDC(dc);
    std::u16string chinese = kLanguages[6].text;
    EXPECT_NE(drawingFontOf(chinese[0]), 0) << "the test's view font has no Chinese: another font draws it";
}

// A character above U+FFFF (a surrogate pair) in the view font when it has it, else in an installed
// font that has it, measured with that font. Under Wine the view font is DejaVu Sans: it has Old Italic
// (U+10300) but not the mathematical italic letters (U+1D434), which DejaVu Serif has.
TEST_F(MainWindow, CharactersAboveTheBasicPlaneAreDrawnInAFontThatHasThem) {
    setViewClientSize(600, 300);
    installUnits(u"a\U00010300b \U0001D434\U0001D435c\r\n");
    EXPECT_EQ(pairDrawing(0x10300).font, 0);
    EXPECT_NE(pairDrawing(0x10300).glyph, 0);
    PairDrawing italic = pairDrawing(0x1D434);
    ASSERT_NE(italic.font, 0);
    ASSERT_NE(italic.glyph, 0);
    EXPECT_EQ(pairDrawing(0x1D435).font, italic.font);
    EXPECT_EQ(pairDrawing(0x1D435).glyph, italic.glyph + 1);
    HDC dc = CreateCompatibleDC(appState.viewDC);
    HGDIOBJ before = SelectObject(dc, fallbackFont(italic.font));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    INT width = 0;
    GetCharWidthI(dc, italic.glyph, 1, nullptr, &width);
    SelectObject(dc, before);
    DeleteDC(dc);
    EXPECT_STREQ(face, L"DejaVu Serif");
    EXPECT_EQ(pairWidth(viewHandles.charWidths, 0x1D434), width);
    EXPECT_GT(width, 0);
    // The letter is no missing glyph's box: it differs from a character no font here has.
    EXPECT_NE(pictureOf(u"x\U0001D434x").pixels, pictureOf(u"x\U0010FFFDx").pixels);
}

// What takes no room draws nothing; a combining mark draws over its letter; a line broken at a soft
// hyphen looks like the line broken at a hyphen.
TEST_F(MainWindow, CharactersWithRulesAreDrawnAsTheRulesSay) {
    setViewClientSize(600, 300);
    ViewPicture plain = pictureOf(u"\u0430\u0431\u0432\u0433 abcd");
    for (const char16_t* invisible : {u"\u00AD", u"\u200B", u"\uFEFF", u"\u200D"}) {
        std::u16string text =
            std::u16string(u"\u0430\u0431") + invisible + u"\u0432\u0433 ab" + invisible + u"cd";
        EXPECT_EQ(pictureOf(text).pixels, plain.pixels) << "U+" << std::hex << unsigned(invisible[0]);
    }
    EXPECT_NE(pictureOf(u"\u0430\u0301\u0431\u0432\u0433 abcd").pixels, plain.pixels)
        << "the stress mark shows";
    EXPECT_EQ(viewState.lineCount, 1u);

    // Words joined by soft hyphens, long enough to break: the picture of the same text with a hyphen
    // for each soft hyphen that ends a line and none for the others.
    std::u16string softHyphens;
    for (int i = 0; i < 30; ++i)
        softHyphens +=
            std::u16string(i % 3 ? u"\u0441\u043B\u043E\u0432\u043E" : u"word") + (i % 4 ? u"\u00AD" : u" ");
    ViewPicture soft = pictureOf(softHyphens);
    uint32_t lines = viewState.lineCount;
    ASSERT_GT(lines, 2u);
    std::u16string hyphens;
    uint32_t next = 1;
    for (uint32_t i = 0; i < softHyphens.size(); ++i) {
        bool endsLine = next < lines && i + 1 == lineStart(viewState.lineTable, next);
        if (endsLine) ++next;
        if (softHyphens[i] != u'\u00AD') {
            hyphens += softHyphens[i];
        } else if (endsLine) {
            hyphens += u'-';
        }
    }
    ASSERT_NE(hyphens.find(u'-'), std::u16string::npos) << "some line breaks at a soft hyphen";
    EXPECT_EQ(pictureOf(hyphens).pixels, soft.pixels);
    EXPECT_EQ(viewState.lineCount, lines);
}

}  // namespace
