// The line breaker with widths and a maximum width from the input: every line table it returns is
// well formed (used size, terminator, strictly ascending starts inside the text, the first at 0; only
// a last empty line may start at the text's end), a CR LF ends a line and never sits inside one, no
// line but a paragraph's first starts inside a surrogate pair or with a combining mark, and a line
// wider than the maximum is one character. Half the inputs are broken with hyphenation, in a language
// the input declares: a line that then ends inside a word fits with its hyphen.
#include "fuzz/fuzz_units.h"
#include "view/hyphen_break.h"
#include "view/line_breaker.h"
#include "view/line_table.h"

namespace {

FuzzWidths widths;
Hyphenator hyphenator;  // the patterns stay loaded from one input to the next

// Where a line may start: not at a combining mark, nor between the halves of a pair.
bool boundary(const char16_t* text, uint32_t at) {
    return at == 0 ||
           !(isCombiningMark(text[at]) || (isLowSurrogate(text[at]) && isHighSurrogate(text[at - 1])));
}

// The characters of s .. e (a pair is one, a combining mark belongs to the one before it).
uint32_t characters(const char16_t* text, uint32_t s, uint32_t e) {
    uint32_t n = 0;
    for (uint32_t k = s; k < e; ++k) n += k == s || boundary(text, k) ? 1 : 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    InputReader in{data, size};
    uint32_t maxWidth = in.u16();
    if (in.byte() & 1) maxWidth |= 0x80000000u;  // a view narrower than its margins
    // 32 widths from the input, signed, repeated over the units; CR and LF get theirs too.
    int32_t pattern[32];
    for (int32_t& w : pattern) w = int8_t(in.byte());
    if (in.byte() & 1) {
        for (int32_t& w : pattern) w = w < 0 ? -w : w;
    }
    uint32_t unmeasured = in.u32() & in.u32();
    widths.make(pattern, unmeasured, int8_t(in.byte()) & 0x7F);
    uint8_t hyphenate = in.byte();
    LineHyphenation hyphenation;
    hyphenation.hyphenator = &hyphenator;
    hyphenation.declared = HyphenLanguage(hyphenate % kHyphenLanguageCount);

    auto length = uint32_t(in.size);
    char16_t* text = fuzzUnits(in.data, length);
    LineTable table =
        breakLines(text, length, widths.table, maxWidth, hyphenate & 0x80 ? &hyphenation : nullptr);
    FUZZ_CHECK(table.words);
    uint32_t count = lineCount(table);
    FUZZ_CHECK(table.words[0] == 4 * (count + 1));
    FUZZ_CHECK(uint64_t(table.words[0]) + 4 <= table.capacity);
    FUZZ_CHECK(table.words[count + 1] == 0);
    if (length == 0) {
        FUZZ_CHECK(count == 0);
    } else {
        FUZZ_CHECK(count >= 1 && lineStart(table, 0) == 0);
    }
    // The text less the combining marks and pair halves at its very end.
    uint32_t trimmed = length;
    while (trimmed > 1 && !boundary(text, trimmed - 1)) --trimmed;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t s = lineStart(table, i), e = lineEnd(table, i, length);
        // The one empty line: the last, at the end of the text, after spaces that overflowed at the end
        // or after a last character wider than the whole width.
        if (s == length) {
            FUZZ_CHECK(i + 1 == count && i > 0);
            FUZZ_CHECK(text[trimmed - 1] == ' ' || characters(text, lineStart(table, i - 1), length) == 1);
            continue;
        }
        FUZZ_CHECK(s < e && e <= length);
        // A paragraph may start with a combining mark; a line broken for its width never does.
        bool paragraphStart = s < 2 || (text[s - 2] == '\r' && text[s - 1] == '\n');
        FUZZ_CHECK(paragraphStart || boundary(text, s));
        for (uint32_t k = s; k + 2 < e; ++k) FUZZ_CHECK(!(text[k] == '\r' && text[k + 1] == '\n'));
        // A line cut for its width that holds more than one character fits the width, unless it only
        // ends in spaces that a break left at its end; with the hyphen it shows when it ends at a soft
        // hyphen.
        bool crlfEnd = e - s >= 2 && text[e - 2] == '\r' && text[e - 1] == '\n';
        if (!crlfEnd && i + 1 < count && int32_t(maxWidth) >= 0) {
            int64_t w = 0;
            uint32_t last = e;
            // (Combining marks take no room, and a break after a space keeps the marks on it.)
            while (last > s && (text[last - 1] == ' ' || isCombiningMark(text[last - 1]))) --last;
            bool nonNegative = true;
            for (uint32_t k = s; k < last;) {
                uint32_t units = 1;
                w += characterWidth(widths.table, text, last, k, units);
                if (w < 0) nonNegative = false;
                k += units;
            }
            if (last == e && text[e - 1] == kSoftHyphen) w += unitWidth(widths.table, kHyphenMinus);
            if ((hyphenate & 0x80) && endsInsideWord(text, length, e))
                w += unitWidth(widths.table, kHyphenMinus);
            if (nonNegative && characters(text, s, last) > 1) FUZZ_CHECK(w <= int64_t(maxWidth));
        }
    }
    releaseLineTable(table);
    std::free(text);
    return 0;
}
