// The office readers over any bytes: the first byte picks the reader (DOCX, ODT or FB3), the rest up
// to the first zero byte is the main XML part; for DOCX the next parts (after further zero bytes) are
// the styles and the footnotes. The text and its headings keep the readers' promises (reader_checks.h),
// a DOCX read while its bytes still come (a few at a time, as many as the second byte says) gives the
// text of the part read whole, and an ODT or FB3 read for its headings the text of one read without.
#include <cstring>

#include "fuzz/reader_checks.h"
#include "import/docx_text.h"
#include "import/office_text.h"

namespace {

// The next part: the bytes up to the next zero byte, or to the end.
struct Parts {
    const uint8_t* at;
    const uint8_t* end;
    uint8_t* next(uint32_t& size) {
        const auto* zero = static_cast<const uint8_t*>(std::memchr(at, 0, size_t(end - at)));
        const uint8_t* stop = zero ? zero : end;
        size = uint32_t(stop - at);
        uint8_t* part = exactCopy(at, size);
        at = zero ? zero + 1 : end;
        return part;
    }
};

// Lets the reader see `step` more bytes each time it asks.
struct Trickle {
    uint32_t total;
    uint32_t step;
    static uint32_t more(void* context, uint32_t have, bool* final) {
        auto& t = *static_cast<Trickle*>(context);
        uint32_t n = t.total - have > t.step ? have + t.step : t.total;
        *final = n == t.total;
        return n;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    InputReader in{data, size};
    uint8_t kind = in.byte() % 3;
    uint32_t step = 1 + in.byte();
    Parts parts = {in.data, in.data + in.size};
    uint32_t mainSize = 0, stylesSize = 0, notesSize = 0;
    uint8_t* main = parts.next(mainSize);
    uint8_t* styles = parts.next(stylesSize);
    uint8_t* notes = parts.next(notesSize);

    OutputBlock out;
    if (!openOutput(out, 64)) std::abort();
    HeadingList headings;
    bool ok;
    if (kind == 0) {
        DocxStyles known;
        FUZZ_CHECK(readDocxStyles(styles, stylesSize, known));
        for (uint32_t i = 0; i < known.count; ++i)
            FUZZ_CHECK(known.styles[i].id >= styles &&
                       known.styles[i].id + known.styles[i].idLength <= styles + stylesSize &&
                       known.styles[i].level >= 1 && known.styles[i].level <= 3);
        DocxNotes docxNotes = {notes, notesSize, nullptr, 0};
        ParagraphWriter w;
        w.out = &out;
        w.headings = &headings;
        ok = convertDocx(main, mainSize, known, docxNotes, w);
        OutputBlock gradual;
        if (!openOutput(gradual, 64)) std::abort();
        HeadingList gradualHeadings;
        ParagraphWriter g;
        g.out = &gradual;
        g.headings = &gradualHeadings;
        Trickle trickle = {mainSize, step};
        XmlSource source = {Trickle::more, &trickle};
        FUZZ_CHECK(convertDocxGradually(main, 0, source, known, docxNotes, g));
        FUZZ_CHECK(gradual.length == out.length && std::memcmp(gradual.data, out.data, out.length) == 0);
        FUZZ_CHECK(gradualHeadings.count == headings.count);
        for (uint32_t i = 0; i < headings.count; ++i)
            FUZZ_CHECK(gradualHeadings.entries[i].offset == headings.entries[i].offset &&
                       gradualHeadings.entries[i].level == headings.entries[i].level);
        releaseHeadings(gradualHeadings);
        std::free(gradual.data);
        releaseDocxStyles(known);
    } else {
        ok = convertOfficeXml(kind == 1 ? ODT : FB3, main, mainSize, out, &headings);
        // Gathering the headings changes nothing of the text.
        OutputBlock plain;
        if (!openOutput(plain, 64)) std::abort();
        FUZZ_CHECK(convertOfficeXml(kind == 1 ? ODT : FB3, main, mainSize, plain, nullptr));
        FUZZ_CHECK(plain.length == out.length && std::memcmp(plain.data, out.data, out.length) == 0);
        std::free(plain.data);
    }
    FUZZ_CHECK(ok && !out.failed);
    bool utf8 = wholeUtf8(main, mainSize) && wholeUtf8(notes, notesSize);
    checkParagraphs(out.data, out.length, headings, utf8 && kind != 2);
    releaseHeadings(headings);
    std::free(out.data);
    std::free(main);
    std::free(styles);
    std::free(notes);
    return 0;
}
