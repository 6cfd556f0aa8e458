// The language a document declares: the markup that says it, and what the loader reports for the
// corpus's documents.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "import/declared_language.h"
#include "import/load_document.h"
#include "test_support.h"

namespace {

// Feeds short pieces of markup to findDeclaredLanguage and corpus documents to loadDocument, and
// compares the language tag each one leaves with a literal. Both destinations hold other
// characters beforehand, so an empty expected tag passes only when the code under test ended the
// field itself. The first test looks at the scan alone. The second goes through the loader, where
// the tag arrives in DocumentState.
std::string declared(const std::string& markup) {
    char tag[kDeclaredLanguageSize];
    std::memset(tag, 'x', sizeof tag);
    findDeclaredLanguage(reinterpret_cast<const uint8_t*>(markup.data()), uint32_t(markup.size()), tag);
    return tag;
}

TEST(DeclaredLanguage, Markup) {
    struct Case {
        const char* markup;
        const char* tag;
    };
    // The 26-letter case comes back as "abcdefghijklmno", 15 letters, so a long tag is shortened
    // to fit and still ends in a zero. Blanks around a tag are dropped: " en-GB " gives "en-GB".
    const Case cases[] = {
        {"<description><title-info><lang>ru</lang></title-info>", "ru"},
        {"<LANG> en-GB </LANG>", "en-GB"},
        {"<src-lang>de</src-lang><lang>uk</lang>", "uk"},  // the original's language is not the text's
        {"<metadata><dc:language id=\"l\">fr</dc:language>", "fr"},
        {"<dc:language>C</dc:language>", "C"},
        {"<!DOCTYPE html><html lang=\"ru\" dir=\"ltr\">", "ru"},
        {"<HTML\r\n  xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang='de-AT'>", "de-AT"},
        {"<html xmlns=\"x\" lang = ru>", "ru"},
        {"<html xmlns=\"http://www.w3.org/1999/xhtml\"><body lang=\"en\">", ""},  // only html's own
        {"<htmlx lang=\"ru\">", ""},
        {"<p>lang=\"ru\"</p>", ""},
        {"<lang>", ""},                                                  // cut off: nothing after the tag
        {"<lang>abcdefghijklmnopqrstuvwxyz</lang>", "abcdefghijklmno"},  // cut to the field
        {"<lang>ru", "ru"},
        {"<html lang=\"ru\"", ""},  // a tag that never closes
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(declared(c.markup), c.tag) << c.markup;
}

TEST(DeclaredLanguage, CorpusDocuments) {
    struct Case {
        const char* path;
        const char* tag;
    };
    const Case cases[] = {
        {"fb2/fbsample.fb2", "ru"},
        {"fb2/fbsample.koi8-r.fb2", "ru"},
        {"zip/fbsample.fb2.zip", "ru"},
        {"html/libreoffice-help-ru_text_nav_keyb.html", "ru"},
        {"html/maint-guide-ru_first.ru.html", ""},
        {"epub/moby-dick.epub", "en-US"},
        {"epub/ru-debian-faq.pandoc.epub", "C"},
        {"txt/vimtutor.ru.utf-8.txt", ""},
        {"rtf/la_dame.rtf", ""},
    };
    for (const Case& c : cases) {
        std::string bytes = readCorpus(c.path);
        ASSERT_FALSE(bytes.empty()) << c.path;
        DocumentState state;
        std::strcpy(state.declaredLanguage, "xx");  // the document before
        RawText text;
        // MemoryDocument takes a pointer into bytes and its size, so bytes has to stay alive and
        // unchanged until the load is done.
        MemoryDocument memory = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
        ASSERT_TRUE(loadDocument(memoryDocumentFile(memory), state, text, nullptr)) << c.path;
        // The caller owns the loaded block. The tag sits in state, so it can still be compared
        // after the release.
        std::free(text.textBlock);
        EXPECT_STREQ(state.declaredLanguage, c.tag) << c.path;
    }
}

}  // namespace
