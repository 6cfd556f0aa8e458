#include "import/markdown.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/ascii.h"
#include "import/hex_digit.h"
#include "import/markup.h"
#include "import/paragraphs.h"
#include "import/xml_scan.h"
#include "md4c.h"

extern "C" {
#include "entity.h"
}

namespace {

constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kParsePadding = 64;
// "&" and the longest entity name HTML knows, with its ";".
constexpr std::ptrdiff_t kLongestEntity = 40;

struct MarkdownState {
    ParagraphWriter w;
    OutputBlock html;  // the HTML block being read
    bool inHtmlBlock = false;
    bool inCodeBlock = false;
};

// Decodes the entities of HTML (named and numeric, as Markdown knows them) in place; one whose
// characters would take more bytes than the entity stays as written, so the text never grows.
uint32_t decodeHtmlEntities(uint8_t* text, uint32_t length) {
    uint8_t* write = text;
    const uint8_t* read = text;
    const uint8_t* end = text + length;
    while (read < end) {
        const auto* amp = static_cast<const uint8_t*>(std::memchr(read, '&', size_t(end - read)));
        const uint8_t* plain = amp ? amp : end;
        std::memmove(write, read, size_t(plain - read));
        write += plain - read;
        read = plain;
        if (!amp) break;
        const uint8_t* semicolon = amp + 1;
        while (semicolon < end && semicolon - amp < kLongestEntity && *semicolon != ';' && *semicolon != '&')
            ++semicolon;
        uint32_t codes[2] = {};
        uint32_t count = semicolon < end && *semicolon == ';'
                             ? markdownEntity(amp, uint32_t(semicolon + 1 - amp), codes)
                             : 0;
        OutputBlock piece;
        uint8_t bytes[kGrowthHeadroom + 16];
        piece.data = bytes;
        piece.capacity = sizeof bytes;
        for (uint32_t i = 0; i < count; ++i)
            putUtf8(piece, codes[i] == '\r' || codes[i] == '\n' ? ' ' : codes[i]);
        if (count == 0 || piece.length > uint32_t(semicolon + 1 - amp)) {
            *write++ = *read++;
            continue;
        }
        std::memcpy(write, bytes, piece.length);
        write += piece.length;
        read = semicolon + 1;
    }
    return uint32_t(write - text);
}

// An HTML block through the markup converter, its paragraphs after the text before it; its
// entities are decoded here, for the display conversion decodes them only in the markup formats.
void writeHtmlBlock(MarkdownState& s) {
    OutputBlock& out = *s.w.out;
    uint32_t start = out.length;
    uint8_t lastBreak = 0;
    convertMarkup(s.html.data, s.html.length, out, lastBreak);
    s.html.length = 0;
    if (out.failed) return;
    // Its trailing breaks and indent go; one paragraph end closes it, as any paragraph.
    uint32_t end = out.length;
    while (end > start &&
           (out.data[end - 1] == ' ' || out.data[end - 1] == '\r' || out.data[end - 1] == '\n'))
        --end;
    uint32_t text = start;
    while (text < end && (out.data[text] == ' ' || out.data[text] == '\r' || out.data[text] == '\n')) ++text;
    if (text == end) {
        out.length = start;
        return;
    }
    // The block's paragraphs from its first text on, after an indent like every paragraph's.
    std::memmove(out.data + start + sizeof kFourSpaces, out.data + text, end - text);
    std::memcpy(out.data + start, kFourSpaces, sizeof kFourSpaces);
    end = start + uint32_t(sizeof kFourSpaces) + (end - text);
    out.length = start + decodeHtmlEntities(out.data + start, end - start);
    putSmall(out, kCrLf, sizeof kCrLf);
}

int enterBlock(MD_BLOCKTYPE type, void* detail, void* user) {
    auto& s = *static_cast<MarkdownState*>(user);
    endParagraph(s.w);
    if (type == MD_BLOCK_H) s.w.level = uint8_t(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
    if (type == MD_BLOCK_HTML) s.inHtmlBlock = true;
    if (type == MD_BLOCK_CODE) s.inCodeBlock = true;
    return s.w.out->failed ? 1 : 0;
}

int leaveBlock(MD_BLOCKTYPE type, void*, void* user) {
    auto& s = *static_cast<MarkdownState*>(user);
    endParagraph(s.w);
    if (type == MD_BLOCK_HTML) {
        s.inHtmlBlock = false;
        writeHtmlBlock(s);
    }
    if (type == MD_BLOCK_CODE) s.inCodeBlock = false;
    return s.w.out->failed ? 1 : 0;
}

int span(MD_SPANTYPE, void*, void*) { return 0; }

// A code block's text: each of its lines a paragraph.
void putCodeLines(MarkdownState& s, const uint8_t* text, uint32_t size) {
    const uint8_t* end = text + size;
    while (text < end) {
        const auto* line = static_cast<const uint8_t*>(std::memchr(text, '\n', size_t(end - text)));
        const uint8_t* stop = line ? line : end;
        putParagraphText(s.w, text, uint32_t(stop - text));
        if (!line) break;
        endParagraph(s.w);
        text = line + 1;
    }
}

int onText(MD_TEXTTYPE type, const MD_CHAR* chars, MD_SIZE size, void* user) {
    auto& s = *static_cast<MarkdownState*>(user);
    const auto* bytes = reinterpret_cast<const uint8_t*>(chars);
    switch (type) {
    case MD_TEXT_HTML:
        // Inline HTML is markup around the text, and dropped; an HTML block is kept for the converter.
        if (s.inHtmlBlock) putRun(s.html, bytes, size);
        break;
    case MD_TEXT_ENTITY: {
        uint32_t codes[2] = {};
        uint32_t n = markdownEntity(bytes, size, codes);
        if (n == 0) putParagraphText(s.w, bytes, size);
        for (uint32_t i = 0; i < n; ++i) putCodePoint(s.w, codes[i]);
        break;
    }
    case MD_TEXT_NULLCHAR: putCodePoint(s.w, kReplacementCharacter); break;
    case MD_TEXT_BR: putLineBreak(s.w); break;
    case MD_TEXT_SOFTBR: putParagraphText(s.w, reinterpret_cast<const uint8_t*>(" "), 1); break;
    case MD_TEXT_CODE:
        if (s.inCodeBlock) {
            putCodeLines(s, bytes, size);
            break;
        }
        putParagraphText(s.w, bytes, size);
        break;
    default: putParagraphText(s.w, bytes, size); break;
    }
    return s.w.out->failed || s.html.failed ? 1 : 0;
}

bool endsWithNoCase(const char* name, uint32_t length, const char* tail) {
    auto n = uint32_t(std::strlen(tail));
    if (length < n) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (asciiLower(uint8_t(name[length - n + i])) != uint8_t(tail[i])) return false;
    return true;
}

}  // namespace

uint32_t markdownEntity(const uint8_t* entity, uint32_t length, uint32_t codePoints[2]) {
    if (length >= 4 && entity[1] == '#') {
        // CommonMark: up to seven decimal or six hexadecimal digits; a reference to nothing, to a
        // surrogate or beyond Unicode is the replacement character.
        bool hex = entity[2] == 'x' || entity[2] == 'X';
        uint32_t first = hex ? 3 : 2, digits = length - 1 - first, code = 0;
        if (digits == 0 || digits > (hex ? 6u : 7u) || entity[length - 1] != ';') return 0;
        for (uint32_t i = first; i + 1 < length; ++i) {
            int v = hexDigit(entity[i]);
            if (v < 0 || (!hex && v > 9)) return 0;
            code = code * (hex ? 16 : 10) + uint32_t(v);
        }
        bool valid = code != 0 && !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
        codePoints[0] = valid ? code : kReplacementCharacter;
        return 1;
    }
    const struct entity* known = entity_lookup(reinterpret_cast<const char*>(entity), length);
    if (!known) return 0;
    codePoints[0] = known->codepoints[0];
    codePoints[1] = known->codepoints[1];
    return codePoints[1] ? 2 : 1;
}

bool isMarkdownName(const char* name) {
    auto n = uint32_t(std::strlen(name));
    if (endsWithNoCase(name, n, ".gz")) n -= 3;
    return endsWithNoCase(name, n, ".md") || endsWithNoCase(name, n, ".markdown");
}

bool convertMarkdown(const uint8_t* text, uint32_t length, OutputBlock& out, HeadingList* headings) {
    MarkdownState s;
    s.w.out = &out;
    s.w.headings = headings;
    if (!openOutput(s.html, kSmallWrite * 10)) return false;
    // md4c 0.4.8 reads a byte past the text when a link's destination runs to its very end; it
    // reads a copy with a few zero bytes after the text instead of the caller's bytes.
    auto* padded = static_cast<uint8_t*>(std::malloc(size_t(length) + kParsePadding));
    if (!padded) {
        std::free(s.html.data);
        return false;
    }
    if (length) std::memcpy(padded, text, length);
    std::memset(padded + length, 0, kParsePadding);
    MD_PARSER parser = {};
    parser.flags = 0;  // CommonMark as it stands
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = span;
    parser.leave_span = span;
    parser.text = onText;
    int result = md_parse(reinterpret_cast<const MD_CHAR*>(padded), length, &parser, &s);
    std::free(padded);
    endParagraph(s.w);
    bool failed = s.html.failed;
    std::free(s.html.data);
    return result == 0 && !failed && !out.failed;
}
