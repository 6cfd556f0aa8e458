// The RTF reader's text of the corpus's RTF documents against catdoc's, an independent reading of the
// same files (Debian's catdoc, installed by scripts/setup). The two are compared word by word, in
// order: letters and digits make words, everything else parts them, since the two place spaces and
// line ends differently around punctuation, tables and fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "import/rtf_reader.h"
#include "test_support.h"

namespace {

std::string readerText(const std::string& rtf) {
    std::string text(rtf.size() * kRtfTextPerByte + 1, '\0');
    uint32_t n = readRtfText(reinterpret_cast<const uint8_t*>(rtf.data()), uint32_t(rtf.size()),
                             reinterpret_cast<uint8_t*>(&text[0]), uint32_t(text.size()));
    text.resize(n);
    return text;
}

// catdoc's text of the file, in UTF-8, each paragraph on one line.
std::string catdocText(const std::string& path) {
    std::string command = "catdoc -w -d utf-8 '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::string();
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// What a character makes of a word: 0 nothing (white space, punctuation, signs, the private-use
// characters of symbol fonts), 1 a letter, 2 a digit.
int kindOf(uint32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') ? 2 : ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? 1 : 0;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c < 0x2070)) return 0;
    if ((c >= 0xE000 && c < 0xF900) || c == 0xFEFF || c == 0xFFFD) return 0;
    return 1;
}

// The words of a UTF-8 text: runs of letters or of digits, as code points.
std::vector<std::u32string> wordsOf(const std::string& text) {
    std::vector<std::u32string> words;
    std::u32string word;
    int wordKind = 0;
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
        uint32_t n = b[i] >= 0xF0 ? 4 : b[i] >= 0xE0 ? 3 : b[i] >= 0xC0 ? 2 : 1;
        uint32_t c = n == 1 ? b[i] : b[i] & (0x7F >> n);
        for (uint32_t k = 1; k < n && i + k < text.size(); ++k) c = c << 6 | (b[i + k] & 0x3F);
        i += n;
        int kind = kindOf(c);
        if (kind != wordKind && !word.empty()) words.push_back(word), word.clear();
        wordKind = kind;
        if (kind) word += char32_t(c);
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// catdoc writes a \uN character and then its fallback too where the fallback is a hex escape
// (AbiWord's "\uc1\u1043\'c3"): a word outside ASCII whose letters all come twice in a row is read
// once.
std::u32string once(const std::u32string& word) {
    if (word.size() < 2 || word.size() % 2 || word[0] < 0x80) return word;
    std::u32string half;
    for (size_t k = 0; k < word.size(); k += 2) {
        if (word[k] != word[k + 1]) return word;
        half += word[k];
    }
    return half;
}

// The words two sequences have in common, in order (the longest common subsequence).
uint32_t commonWords(const std::vector<std::u32string>& a, const std::vector<std::u32string>& b) {
    std::vector<uint32_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (const std::u32string& word : a) {
        for (size_t j = 0; j < b.size(); ++j)
            next[j + 1] = word == b[j] ? row[j] + 1 : std::max(next[j], row[j + 1]);
        std::swap(row, next);
    }
    return row[b.size()];
}

// Every word catdoc reads is in the reader's text, in order, but where catdoc itself reads the file
// wrongly; and the reader's text has no words of its own but those of the parts catdoc leaves out.
// The allowances are what the two differ by, each difference looked at.
TEST(RtfReader, CorpusDocumentsHoldTheWordsCatdocReads) {
    const struct {
        const char* name;
        uint32_t catdocOnly, readerOnly;  // words at most
        const char* why;
    } documents[] = {
        {"abiword_maint-guide-ru_first", 8, 309,
         "catdoc joins the words on either side of a line break and leaves out the results of fields (the "
         "links' texts, the contents' entries, the notes' numbers)"},
        {"la_dame", 5, 4, "catdoc shows the page header and joins the words at each line break"},
        {"lo_debian-faq-ru_basic-defs", 0, 0, "none"},
        {"pandoc-test_formatting", 0, 0, "none"},
        {"pandoc-test_unicode", 1, 1, "catdoc skips one fallback character where \\uc2 says two"},
        {"rtf2text_sample", 3, 5,
         "catdoc joins a table's last cells, and reads the letters of a font of charset 238 as Windows-1252"},
    };
    for (const auto& d : documents) {
        std::string path = std::string(TEVRANO_CORPUS_DIR) + "/rtf/" + d.name + ".rtf";
        std::vector<std::u32string> reference = wordsOf(catdocText(path));
        for (std::u32string& word : reference) word = once(word);
        std::vector<std::u32string> ours = wordsOf(readerText(readFile(path)));
        ASSERT_GE(reference.size(), 3u) << d.name << ": catdoc read nothing";
        uint32_t common = commonWords(ours, reference);
        EXPECT_LE(reference.size() - common, d.catdocOnly)
            << d.name << ": words catdoc reads that the reader lacks (known: " << d.why << ")";
        EXPECT_LE(ours.size() - common, d.readerOnly)
            << d.name << ": words of the reader that catdoc does not read (known: " << d.why << ")";
    }
}

}  // namespace
