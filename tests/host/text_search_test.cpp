/*
 * Checks phrase search in UTF-16 text: compileSearch turns a phrase into a SearchPattern, and
 * findText runs it forward or backward from an offset, going round the end of the text when
 * nothing lies ahead. Written cases fix the matching rules, and a slow second search,
 * referenceFind, is compared with findText over random texts. That reference shares foldCase,
 * isSearchSpace and isWordCharacter with the code under test, so a change in those moves both
 * searches alike; the written cases and the folding test are what pin them. Random texts come from
 * fixed seeds, so a failing round can be repeated.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "view/text_search.h"

namespace {

// Marks a case that expects no match; offset 0 cannot serve, being a valid start.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Offsets and lengths count UTF-16 units of the original text, not folded characters: the Deseret
// letter has length 2, and the phrase with ss matches the sharp s in one unit, so STRASSE gives 6.
struct FindCase {
    const char* name;
    const char16_t* text;
    const char16_t* phrase;
    bool matchCase, wholeWord, backward;
    uint32_t from;
    uint32_t start;  // kNone: no match
    uint32_t length;
    bool wrapped;
};

// Drops compileSearch's result, so a refused phrase would reach findText as well; a pattern left
// by a failed compile must then find nothing, as a later test checks.
SearchMatch find(const std::u16string& text, const std::u16string& phrase, bool matchCase, bool wholeWord,
                 uint32_t from, bool backward) {
    SearchPattern pattern;
    compileSearch(phrase.data(), static_cast<uint32_t>(phrase.size()), matchCase, wholeWord, &pattern);
    return findText(pattern, text.data(), static_cast<uint32_t>(text.size()), from, backward);
}

TEST(TextSearch, Cases) {
    // The literals become std::u16string up to their first zero unit, so a case cannot contain
    // U+0000. A length covers what the match passes over: "end.", two line ends, four blanks and
    // "Next" make 4 + 4 + 4 + 4 = 16.
    const FindCase cases[] = {
        {"Russian case folded", u"\u0412 \u041C\u041E\u0421\u041A\u0412\u0415 \u0434\u043E\u0436\u0434\u044C",
         u"\u043C\u043E\u0441\u043A\u0432\u0435", false, false, false, 0, 2, 6, false},
        {"Russian with Match case",
         u"\u041C\u041E\u0421\u041A\u0412\u0410 \u043C\u043E\u0441\u043A\u0432\u0430",
         u"\u043C\u043E\u0441\u043A\u0432\u0430", true, false, false, 0, 7, 6, false},
        {"Greek final sigma and capitals", u"\u039F\u0394\u039F\u03A3 \u03BF\u03B4\u03CC\u03C2",
         u"\u03BF\u03B4\u03BF\u03C3", false, false, false, 0, 0, 4, false},
        {"Greek tonos is a letter of its own", u"\u03BF\u03B4\u03CC\u03C2", u"\u03BF\u03B4\u03BF\u03C3",
         false, false, false, 0, kNone, 0, false},
        {"Latin", u"Hello WORLD", u"world", false, false, false, 0, 6, 5, false},
        {"Latin with Match case misses", u"Hello WORLD", u"world", true, false, false, 0, kNone, 0, false},
        {"sharp s folds to ss", u"die Stra\u00DFe", u"STRASSE", false, false, false, 0, 4, 6, false},
        {"ss finds the sharp s's twin", u"STRASSE", u"stra\u00DFe", false, false, false, 0, 0, 7, false},
        {"half of a folded character is no match", u"Stra\u00DFe", u"stras", false, false, false, 0, kNone, 0,
         false},
        {"ligature fi", u"a \uFB01ne day", u"FINE", false, false, false, 0, 2, 3, false},
        {"Deseret beyond the basic plane", u"x\U00010400y", u"\U00010428", false, false, false, 0, 1, 2,
         false},
        {"yo finds e", u"\u0435\u0436 \u0451\u0436", u"\u0451\u0436", false, false, false, 1, 3, 2, false},
        {"e finds yo", u"\u0401\u041B\u041A\u0410", u"\u0435\u043B\u043A\u0430", false, false, false, 0, 0, 4,
         false},
        {"yo and e with Match case", u"\u0415\u043B\u043A\u0430 \u0451\u043B\u043A\u0430",
         u"\u0435\u043B\u043A\u0430", true, false, false, 0, 5, 4, false},
        {"phrase across a line break", u"one two\r\nthree", u"two three", false, false, false, 0, 4, 10,
         false},
        {"phrase across a paragraph end and indent", u"end.\r\n\r\n    Next", u"end. next", false, false,
         false, 0, 0, 16, false},
        {"a run of blanks in the phrase", u"a b", u"a  \t b", false, false, false, 0, 0, 3, false},
        {"white space needs white space", u"ab", u"a b", false, false, false, 0, kNone, 0, false},
        {"no-break space is white space", u"10\u00A0km", u"10 km", false, false, false, 0, 0, 5, false},
        {"soft hyphen passed over", u"con\u00ADtents", u"contents", false, false, false, 0, 0, 9, false},
        {"whole word refuses a part", u"cat concatenate cat", u"cat", false, true, false, 1, 16, 3, false},
        {"whole word in Russian", u"\u0434\u043E\u043C\u0430 \u0434\u043E\u043C", u"\u0434\u043E\u043C",
         false, true, false, 0, 5, 3, false},
        {"whole word beside punctuation", u"(cat)", u"cat", false, true, false, 0, 1, 3, false},
        {"forward from a match's start finds it", u"ab ab ab", u"ab", false, false, false, 3, 3, 2, false},
        {"forward wraps to the start", u"ab ab ab", u"ab", false, false, false, 7, 0, 2, true},
        {"backward finds the one before", u"ab ab ab", u"ab", false, false, true, 6, 3, 2, false},
        {"backward wraps to the end", u"ab ab ab", u"ab", false, false, true, 0, 6, 2, true},
        {"the only match, found again by wrapping", u"xx ab xx", u"ab", false, false, false, 4, 3, 2, true},
        {"no match anywhere", u"abc", u"abd", false, false, false, 0, kNone, 0, false},
        {"a phrase longer than the text", u"ab", u"abc", false, false, false, 0, kNone, 0, false},
        {"a match at the very end", u"xyz", u"yz", false, false, true, 3, 1, 2, false},
        {"more first letters than the vector holds", u"..\u1E9Ba", u"\u1E61a", false, false, false, 0, 2, 2,
         false},
    };
    for (const FindCase& c : cases) {
        SearchMatch m = find(c.text, c.phrase, c.matchCase, c.wholeWord, c.from, c.backward);
        // Without a match only the length is defined here: 0 means nothing found, and start and
        // wrapped are not looked at.
        if (c.start == kNone) {
            EXPECT_EQ(m.length, 0u) << c.name;
            continue;
        }
        EXPECT_EQ(m.start, c.start) << c.name;
        EXPECT_EQ(m.length, c.length) << c.name;
        EXPECT_EQ(m.wrapped, c.wrapped) << c.name;
    }
}

// The limit kMaxSearchPhrase counts the phrase's units before folding.
TEST(TextSearch, EmptyAndTooLongPhrasesFindNothing) {
    SearchPattern pattern;
    EXPECT_FALSE(compileSearch(u"", 0, false, false, &pattern));
    // A soft hyphen is passed over in matching, so a phrase of nothing else has no character left
    // to look for and is refused like an empty one.
    EXPECT_FALSE(compileSearch(u"\u00AD", 1, false, false, &pattern));
    std::u16string tooLong(kMaxSearchPhrase + 1, u'a');
    EXPECT_FALSE(
        compileSearch(tooLong.data(), static_cast<uint32_t>(tooLong.size()), false, false, &pattern));
    std::u16string text(1000, u'a');
    // The text is full of the refused phrase's letter, so a pattern still holding part of that
    // phrase, or an older one, would match here.
    EXPECT_EQ(findText(pattern, text.data(), static_cast<uint32_t>(text.size()), 0, false).length, 0u);
    // The longest allowed phrase must compile although folding doubles it, so the pattern needs
    // room for more characters than kMaxSearchPhrase.
    std::u16string longest(kMaxSearchPhrase, u'\u00DF');  // each folds to two
    ASSERT_TRUE(compileSearch(longest.data(), kMaxSearchPhrase, false, false, &pattern));
    std::u16string twin(2 * kMaxSearchPhrase, u'S');
    EXPECT_EQ(findText(pattern, twin.data(), static_cast<uint32_t>(twin.size()), 0, false).length,
              2 * kMaxSearchPhrase);
}

TEST(TextSearch, FoldingAgreesWithTheAlphabets) {
    // Every capital of the Russian and Greek alphabets folds to its small letter.
    uint32_t out[3];
    // These are 32 capitals in one block, each 0x20 below its small letter. U+0401 lies outside
    // the block and is covered by the search cases.
    for (uint32_t c = 0x0410; c <= 0x042F; c++) {
        ASSERT_EQ(foldCase(c, out), 1u);
        EXPECT_EQ(out[0], c + 0x20) << std::hex << c;
    }
    for (uint32_t c = 0x0391; c <= 0x03A9; c++) {
        if (c == 0x03A2) continue;  // unassigned
        ASSERT_EQ(foldCase(c, out), 1u);
        EXPECT_EQ(out[0], c + 0x20) << std::hex << c;
    }
    EXPECT_EQ(foldCase(0x0130, out), 2u);  // capital I with dot: i and a combining dot
    EXPECT_EQ(out[0], 0x69u);
    EXPECT_EQ(out[1], 0x307u);
    // These answers decide Whole word: a neighbour for which this is true refuses the match.
    EXPECT_TRUE(isWordCharacter(u'\u0436'));
    EXPECT_TRUE(isWordCharacter(u'7'));
    EXPECT_FALSE(isWordCharacter(u'-'));
    EXPECT_FALSE(isWordCharacter(u'\u00AB'));
}

// The reference: every start tried in order, the text and the phrase reduced to folded characters
// with white-space runs as one blank, by the plainest means.
std::u32string reduced(const std::u16string& s, size_t from, bool matchCase, std::vector<size_t>* ends) {
    std::u32string out;
    size_t i = from;
    while (i < s.size()) {
        char32_t c = s[i];
        size_t units = 1;
        // Only a proper pair is joined, D801 DC00 giving 0x10000 + (1 << 10) + 0 = 0x10400. A lone
        // surrogate goes on as a character of its own.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            units = 2;
        }
        i += units;
        // Leaves no character and no entry, so a match that stops before a soft hyphen does not
        // take it in, while one inside the match counts towards the length.
        if (c == 0xAD) continue;
        // The run is swallowed together with soft hyphens among the blanks; otherwise a hyphen
        // between two blanks would split it into two blanks that one in the phrase could not
        // match.
        if (isSearchSpace(c)) {
            while (i < s.size() && (isSearchSpace(s[i]) || s[i] == 0xAD)) i++;
            out += U' ';
        } else {
            uint32_t f[3];
            uint32_t n = 1;
            f[0] = c;
            if (!matchCase) n = foldCase(c, f);
            for (uint32_t k = 0; k < n; k++) {
                // Done after folding and also with Match case, so yo equals e in both modes; the
                // capital is mapped to the capital, which keeps Match case strict about size.
                char32_t x = f[k] == 0x451 ? 0x435 : f[k] == 0x401 ? 0x415 : f[k];
                out += x;
                if (ends) ends->push_back(k + 1 == n ? i : 0);
            }
            continue;
        }
        // Reached by the blank branch alone; the end lies after the whole run, so a phrase ending
        // in a blank takes in the rest of the run.
        if (ends) ends->push_back(i);
    }
    return out;
}

// The whole character before or after offset at, joined from a pair if need be, so that a letter
// beyond the basic plane is judged as a letter. The caller makes sure that it exists: at > 0 when
// looking back, at < s.size() when looking ahead.
char32_t characterAround(const std::u16string& s, size_t at, bool before) {
    if (before) {
        char32_t u = s[at - 1];
        if (u >= 0xDC00 && u < 0xE000 && at >= 2 && s[at - 2] >= 0xD800 && s[at - 2] < 0xDC00)
            return 0x10000 + ((s[at - 2] - 0xD800) << 10) + (u - 0xDC00);
        return u;
    }
    char32_t u = s[at];
    if (u >= 0xD800 && u < 0xDC00 && at + 1 < s.size() && s[at + 1] >= 0xDC00 && s[at + 1] < 0xE000)
        return 0x10000 + ((u - 0xD800) << 10) + (s[at + 1] - 0xDC00);
    return u;
}

// Collects each start that matches and then picks by offset and direction, with no shortcuts, at
// the price of reducing a stretch of text again for each start. That suits short texts only.
SearchMatch referenceFind(const std::u16string& text, const std::u16string& phrase, bool matchCase,
                          bool wholeWord, uint32_t from, bool backward) {
    std::u32string want = reduced(phrase, 0, matchCase, nullptr);
    // The length of the match starting exactly at s, or 0 for none; a match covers at least one
    // unit.
    auto at = [&](size_t s) -> uint32_t {
        // A match may not begin in the second half of a pair.
        if (s > 0 && text[s] >= 0xDC00 && text[s] < 0xE000 && text[s - 1] >= 0xD800 && text[s - 1] < 0xDC00)
            return 0;
        // Without this, a hyphen before a match would give a second start for the same characters,
        // one unit earlier.
        if (text[s] == 0xAD) return 0;
        std::vector<size_t> ends;
        // The text is cut at the back only, so the offsets in ends stay offsets into the whole
        // text.
        std::u32string got =
            reduced(text.substr(0, std::min(text.size(), s + 4 * want.size() + 64)), s, matchCase, &ends);
        // An empty want compares equal to anything, and ends[want.size() - 1] would then read out
        // of range.
        if (got.compare(0, want.size(), want) != 0 || want.empty()) return 0;
        size_t end = ends[want.size() - 1];
        if (end == 0) return 0;
        // An edge of the text counts as a word boundary, hence the tests on s and end before a
        // neighbour is read.
        if (wholeWord && ((s > 0 && isWordCharacter(characterAround(text, s, true))) ||
                          (end < text.size() && isWordCharacter(characterAround(text, end, false)))))
            return 0;
        return static_cast<uint32_t>(end - s);
    };
    SearchMatch m;
    std::vector<uint32_t> starts;
    // Starts are gathered in rising order, which lower_bound below depends on.
    for (size_t s = 0; s < text.size(); s++)
        if (at(s) != 0) starts.push_back(static_cast<uint32_t>(s));
    if (starts.empty()) return m;
    if (!backward) {
        // The first start at or after from. With starts 0, 3, 6, from 3 gives 3 itself, while from
        // 7 finds none and wraps to 0.
        auto it = std::lower_bound(starts.begin(), starts.end(), from);
        m.wrapped = it == starts.end();
        m.start = m.wrapped ? starts.front() : *it;
    } else {
        // Backward wants a start strictly before from: with starts 0, 3, 6, from 6 gives 3, and
        // from 0 has nothing before it and wraps to 6.
        auto it = std::lower_bound(starts.begin(), starts.end(), from);
        m.wrapped = it == starts.begin();
        m.start = m.wrapped ? starts.back() : *(it - 1);
    }
    m.length = at(m.start);
    return m;
}

TEST(TextSearch, AgreesWithAPlainSearch) {
    // Random texts over a small alphabet that has folding twins, yo, blanks, line ends, soft hyphens,
    // punctuation and surrogates (paired or not), and phrases cut from them (or made up), with and
    // without Match case and Whole word.
    const char16_t alphabet[] = u"aA-sS\u00DF\u0435\u0451\u0401\u0415\u0436 \r\n\u00AD\U00010400\U00010428";
    std::mt19937 random(29);
    // One less for the closing zero of the literal.
    const size_t letters = sizeof alphabet / sizeof alphabet[0] - 1;
    for (int round = 0; round < 1000; round++) {
        std::u16string text;
        size_t length = random() % 80;
        for (size_t i = 0; i < length; i++) text += alphabet[random() % letters];
        std::u16string phrase;
        if (random() % 2 && text.size() > 2) {
            // At most size - 2, so at least two units remain; the phrase takes 1 to 5 of them and
            // may cut a pair in half.
            size_t a = random() % (text.size() - 1);
            phrase = text.substr(a, 1 + random() % std::min<size_t>(5, text.size() - a));
        } else {
            for (size_t i = 0, n = 1 + random() % 4; i < n; i++) phrase += alphabet[random() % letters];
        }
        SearchPattern pattern;
        // The periods 3 and 4 share no factor, so the four combinations all occur; both flags are
        // on in rounds 7, 19, 31 and so on.
        const bool matchCase = round % 3 == 1, wholeWord = round % 4 == 3;
        // Phrases that compile to nothing, such as lone soft hyphens, are skipped.
        if (!compileSearch(phrase.data(), static_cast<uint32_t>(phrase.size()), matchCase, wholeWord,
                           &pattern))
            continue;
        for (int probe = 0; probe < 4; probe++) {
            // The offset may equal the text's length, a place where no match can start.
            uint32_t from = text.empty() ? 0 : static_cast<uint32_t>(random() % (text.size() + 1));
            bool backward = probe % 2 != 0;
            SearchMatch got =
                findText(pattern, text.data(), static_cast<uint32_t>(text.size()), from, backward);
            SearchMatch want = referenceFind(text, phrase, matchCase, wholeWord, from, backward);
            // Gives the units as decimal numbers, which keeps blanks, soft hyphens and lone
            // surrogates readable in a failure message.
            auto hex = [](const std::u16string& s) {
                std::string out;
                for (char16_t u : s) out += std::to_string(static_cast<unsigned>(u)) + " ";
                return out;
            };
            ASSERT_EQ(got.length, want.length)
                << round << " from " << from << " text " << hex(text) << " phrase " << hex(phrase);
            if (want.length != 0) {
                ASSERT_EQ(got.start, want.start) << round << " from " << from;
                ASSERT_EQ(got.wrapped, want.wrapped) << round;
            }
        }
    }
}

// About 5 million units of two bytes each. One filler word begins with the phrase's first letter,
// U+0441, so the search meets many false starts before the real one.
TEST(TextSearch, TenMegabytes) {
    // A long text of Russian words with one phrase near the end, split by a paragraph end.
    const std::u16string words[] = {u"\u0438 ", u"\u043E\u043D\u0430 ", u"\u0435\u0449\u0451 ",
                                    u"\u0441\u043A\u0430\u0437\u0430\u043B\u0430\r\n", u"Moscow, "};
    std::u16string text;
    std::mt19937 random(7);
    while (text.size() < 5 * 1024 * 1024) text += words[random() % 5];
    const uint32_t at = static_cast<uint32_t>(text.size());
    text += u"\u0421\u0422\u0410\u0420\u042B\u0419\r\n\r\n\u0434\u0443\u0431 ";
    while (text.size() < 5 * 1024 * 1024 + 4096) text += words[random() % 5];
    SearchPattern pattern;
    const std::u16string phrase = u"\u0441\u0442\u0430\u0440\u044B\u0439 \u0434\u0443\u0431";
    ASSERT_TRUE(compileSearch(phrase.data(), static_cast<uint32_t>(phrase.size()), false, true, &pattern));
    const uint32_t length = static_cast<uint32_t>(text.size());
    SearchMatch m = findText(pattern, text.data(), length, 0, false);
    EXPECT_EQ(m.start, at);
    // Six letters, two line ends of two units each and three letters: 6 + 4 + 3 = 13.
    EXPECT_EQ(m.length, 13u);
    // One unit past the only match, so the search must run to the end and come round to it.
    m = findText(pattern, text.data(), length, at + 1, false);
    EXPECT_EQ(m.start, at);
    EXPECT_TRUE(m.wrapped);
    m = findText(pattern, text.data(), length, 0, true);
    EXPECT_EQ(m.start, at);
    EXPECT_TRUE(m.wrapped);
    // One letter longer than the word in the text, which is followed by a blank: the nearest
    // candidate fails at its last letter and the whole text is searched in vain.
    ASSERT_TRUE(compileSearch(u"\u0434\u0443\u0431\u044B", 4, false, false, &pattern));
    EXPECT_EQ(findText(pattern, text.data(), length, length / 2, false).length, 0u);
}

}  // namespace
