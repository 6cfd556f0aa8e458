// The chapter lines of a plain text. A line qualifies when it is a paragraph of its own with an
// empty line (or the text's edge) before and after it, at most kMostLetters characters long, and
// begins with a chapter word followed by a number: digits, a Roman numeral or an ordinal word, and
// then nothing, or a full stop, colon or dash and a short title. Russian, Ukrainian and English words,
// in any letter case. A text with fewer than two such lines gets none: a lone "Chapter 1" is as
// likely a line of the text as a heading.
#include <cstring>

#include "import/contents.h"
#include "import/cp1251.h"
#include "import/rtf_codepages.h"
#include "settings/document_types.h"
#include "view/text_search.h"

namespace {

constexpr uint32_t kMostLetters = 80;
constexpr uint32_t kLeastLines = 2;

// Words folded to lower case, as UTF-16 written in ASCII escapes.
const char16_t* const kChapterWords[] = {
    u"\u0433\u043b\u0430\u0432\u0430",              // glava
    u"\u0447\u0430\u0441\u0442\u044c",              // chast
    u"\u043a\u043d\u0438\u0433\u0430",              // kniga
    u"\u0442\u043e\u043c",                          // tom
    u"\u0440\u043e\u0437\u0434\u0456\u043b",        // rozdil (Ukrainian)
    u"\u0447\u0430\u0441\u0442\u0438\u043d\u0430",  // chastyna (Ukrainian)
    u"chapter",
    u"part",
    u"book",
};

// Ordinal and cardinal words up to twelve, by their stems: the endings vary with gender and case.
const char16_t* const kNumberWords[] = {
    u"\u043f\u0435\u0440\u0432",                          // perv-
    u"\u0432\u0442\u043e\u0440",                          // vtor-
    u"\u0442\u0440\u0435\u0442",                          // tret-
    u"\u0447\u0435\u0442\u0432\u0435\u0440\u0442",        // chetvert-
    u"\u043f\u044f\u0442",                                // pyat-
    u"\u0448\u0435\u0441\u0442",                          // shest-
    u"\u0441\u0435\u0434\u044c\u043c",                    // sedm-
    u"\u0432\u043e\u0441\u044c\u043c",                    // vosm-
    u"\u0434\u0435\u0432\u044f\u0442",                    // devyat-
    u"\u0434\u0435\u0441\u044f\u0442",                    // desyat-
    u"\u043e\u0434\u0438\u043d\u043d\u0430\u0434\u0446",  // odinnadts-
    u"\u0434\u0432\u0435\u043d\u0430\u0434\u0446",        // dvenadts-
    u"\u043f\u043e\u0441\u043b\u0435\u0434\u043d",        // posledn- (the last)
    u"one",
    u"two",
    u"three",
    u"four",
    u"five",
    u"six",
    u"seven",
    u"eight",
    u"nine",
    u"ten",
    u"eleven",
    u"twelve",
    u"first",
    u"second",
    u"third",
    u"fourth",
    u"fifth",
    u"sixth",
    u"seventh",
    u"eighth",
    u"ninth",
    u"tenth",
    u"last",
};

// One line decoded to folded UTF-16 (at most kMostLetters + 1 characters; more means too long).
struct Line {
    char16_t c[kMostLetters + 2];
    uint32_t n = 0;
};

const uint16_t* upperHalf(int32_t encoding) {
    uint16_t number = encoding == ASCII ? 866 : encoding == KOI8R ? 20866 : 0;
    for (const SingleByteCodePage& page : kSingleByteCodePages)
        if (page.number == number) return page.unit;
    return nullptr;
}

bool decode(const uint8_t* p, const uint8_t* end, int32_t encoding, Line& line) {
    const uint16_t* half = upperHalf(encoding);
    while (p < end) {
        uint32_t c = *p++;
        if (c >= 0x80) {
            if (encoding == UTF8) {
                uint32_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
                if (extra == 0 || end - p < int32_t(extra)) return false;
                c &= 0x3F >> extra;
                for (uint32_t i = 0; i < extra; i++) c = (c << 6) | (*p++ & 0x3F);
            } else if (half) {
                c = half[c - 0x80];
            } else {
                c = kUnicodeOf1251.unit[c];
            }
        }
        uint32_t folded[3];
        uint32_t count = foldCase(c, folded);
        for (uint32_t i = 0; i < count; i++) {
            if (line.n > kMostLetters) return false;
            line.c[line.n++] = char16_t(folded[i] > 0xFFFF ? 0xFFFD : folded[i]);
        }
    }
    return true;
}

bool isLetter(char16_t c) { return isWordCharacter(c) && !(c >= u'0' && c <= u'9'); }

// The word of `words` the line has at *at, followed by a non-letter (or, for a stem, by letters);
// *at moves past the whole word.
bool takeWord(const Line& line, uint32_t* at, const char16_t* const* words, uint32_t count, bool stems) {
    for (uint32_t w = 0; w < count; w++) {
        uint32_t n = 0;
        while (words[w][n]) n++;
        if (*at + n > line.n || std::memcmp(line.c + *at, words[w], n * sizeof(char16_t)) != 0) continue;
        uint32_t end = *at + n;
        if (stems) {
            while (end < line.n && isLetter(line.c[end])) end++;
        } else if (end < line.n && isLetter(line.c[end])) {
            continue;
        }
        *at = end;
        return true;
    }
    return false;
}

bool takeNumber(const Line& line, uint32_t* at) {
    uint32_t i = *at;
    while (i < line.n && i - *at < 4 && line.c[i] >= u'0' && line.c[i] <= u'9') i++;
    if (i > *at) {
        if (i < line.n && isWordCharacter(line.c[i])) return false;
        *at = i;
        return true;
    }
    // A Roman numeral (folded: i v x l c d m), up to twelve letters.
    while (i < line.n && i - *at < 12 && std::strchr("ivxlcdm", line.c[i] < 0x80 ? char(line.c[i]) : '?'))
        i++;
    if (i > *at && (i == line.n || !isLetter(line.c[i]))) {
        *at = i;
        return true;
    }
    return takeWord(line, at, kNumberWords, sizeof kNumberWords / sizeof kNumberWords[0], true);
}

bool isChapterLine(const Line& line) {
    uint32_t at = 0;
    while (at < line.n && line.c[at] == u' ') at++;
    if (!takeWord(line, &at, kChapterWords, sizeof kChapterWords / sizeof kChapterWords[0], false))
        return false;
    if (at >= line.n || line.c[at] != u' ') return false;
    while (at < line.n && line.c[at] == u' ') at++;
    if (!takeNumber(line, &at)) return false;
    while (at < line.n && line.c[at] == u' ') at++;
    if (at == line.n) return true;
    char16_t c = line.c[at];
    // A title after it, set off by punctuation; a sentence ("Chapter 3 says ...") is no heading.
    return c == u'.' || c == u':' || c == u'-' || c == 0x2013 || c == 0x2014;
}

// Whether the first letter of a line (after its indent) can begin a chapter word: most lines are
// passed over on it without being decoded.
bool mayBeginChapterWord(const uint8_t* p, const uint8_t* end, int32_t encoding) {
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    Line first;
    const uint8_t* stop = p;
    if (stop < end) stop += encoding == UTF8 && *p >= 0xC0 ? (*p >= 0xE0 ? 3 : 2) : 1;
    if (stop > end || !decode(p, stop, encoding, first) || first.n == 0) return false;
    for (const char16_t* word : kChapterWords)
        if (word[0] == first.c[0]) return true;
    return false;
}

}  // namespace

void noteStandaloneLine(Contents& contents, uint32_t start, uint32_t end) {
    if (end - start <= 4 * kMostLetters) addTextEntry(contents, start, end, 0);
}

void gatherChapterLines(const uint8_t* text, uint32_t length, int32_t encoding, Contents& contents) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < contents.count; i++) {
        ContentsEntry e = contents.entries[i];
        if (e.level != 0) {
            contents.entries[kept++] = e;
            continue;
        }
        if (e.titleEnd > length) continue;
        const uint8_t* line = text + e.start;
        const uint8_t* lineEnd = text + e.titleEnd;
        Line decoded;
        if (mayBeginChapterWord(line, lineEnd, encoding) && decode(line, lineEnd, encoding, decoded) &&
            isChapterLine(decoded)) {
            e.level = 1;
            contents.entries[kept++] = e;
        }
    }
    contents.count = kept < kLeastLines ? 0 : kept;
}
