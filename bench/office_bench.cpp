// The readers of Markdown and of office documents' XML over the benchmark's Russian paragraphs (about
// 10 MB, 200 KB with TEVRANO_BENCH_SMALL), each beside a memcpy of the same bytes: the Markdown as
// pandoc writes it (lines wrapped at 72 columns, a heading every twenty paragraphs, a strong word
// opening each paragraph), the DOCX main part and the ODT content as pandoc writes them from it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "import/headings.h"
#include "import/loader.h"
#include "import/markdown.h"
#include "import/office_text.h"

namespace {

// Registration runs during static initialization and builds the inputs there and then: the book is
// cut into paragraphs, and one loop writes each paragraph into all three formats, so the readers
// work through the same words. The strings live in a function-local static, and the registered
// benchmarks keep pointers into it for the rest of the run. The copies and the readers both report
// throughput over the size of their input string, which makes their rates comparable.
constexpr size_t kWrapColumn = 72;
constexpr size_t kParagraphsPerChapter = 20;

// Cuts the text at CR LF and drops each line's leading spaces. Lines that are empty or hold only
// spaces yield nothing, so no element of the result is empty.
std::vector<std::string> paragraphs() {
    std::string text = utf8FromCp1251(benchInputs().plain);
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        size_t start = text.find_first_not_of(' ', at);
        // On an empty line the search stops at the CR, so start equals end; on a line of spaces it
        // runs past end or gives npos. The comparison rejects all of these.
        if (start < end) out.push_back(text.substr(start, end - start));
        at = end + 2;
    }
    return out;
}

// Escapes for element content only, not for attribute values: quotes pass through. Going byte by
// byte is sound in UTF-8, where no byte of a multibyte character equals an ASCII one.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

struct OfficeInputs {
    std::string markdown, docx, odt;
};

const OfficeInputs& officeInputs() {
    static const OfficeInputs inputs = [] {
        OfficeInputs in;
        std::vector<std::string> ps = paragraphs();
        in.docx = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
                  "xmlns:w=\"x\"><w:body>";
        in.odt = "<?xml version=\"1.0\" encoding=\"utf-8\" "
                 "?>\n<office:document-content><office:body><office:text>";
        for (size_t i = 0; i < ps.size(); ++i) {
            const std::string& p = ps[i];
            // Paragraphs 0, 20 and 40 get headings numbered 1, 2 and 3, at level 2 in each format.
            if (i % kParagraphsPerChapter == 0) {
                std::string title = "\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 " +
                                    std::to_string(i / kParagraphsPerChapter + 1);
                in.markdown += "## " + title + "\n\n";
                in.docx +=
                    "<w:p><w:pPr><w:pStyle w:val=\"Heading2\" /></w:pPr><w:r><w:t xml:space=\"preserve\">" +
                    title + "</w:t></w:r></w:p>";
                in.odt += "<text:h text:style-name=\"Heading_20_2\" text:outline-level=\"2\">" + title +
                          "</text:h>";
            }
            // The first word strong, the rest wrapped as pandoc wraps it.
            size_t space = p.find(' ');
            // The rest keeps its leading space, so first and rest joined give the paragraph back.
            // A paragraph without a space is all first word, and the wrapping loop is skipped.
            std::string first = p.substr(0, space), rest = space == std::string::npos ? "" : p.substr(space);
            std::string line = "**" + first + "**", md;
            size_t at = 0;
            while (at < rest.size()) {
                // Searching from at + 1 steps over the space that opens the slice, so each word
                // carries the space before it.
                size_t next = rest.find(' ', at + 1);
                if (next == std::string::npos) next = rest.size();
                std::string word = rest.substr(at, next - at);
                // Sizes are in bytes: a 69-byte line takes a 3-byte word and reaches 72, while a
                // 70-byte line is ended first. The newline then replaces the word's leading space.
                if (line.size() + word.size() > kWrapColumn) {
                    md += line + "\n";
                    line = word.substr(1);
                } else {
                    line += word;
                }
                at = next;
            }
            // The loop moves only finished lines into md, so the last one is added here.
            in.markdown += md + line + "\n\n";
            in.docx += "<w:p><w:pPr><w:pStyle w:val=\"FirstParagraph\" /></w:pPr><w:r><w:rPr><w:b /></w:rPr>"
                       "<w:t xml:space=\"preserve\">" +
                       xmlEscaped(first) + "</w:t></w:r><w:r><w:t xml:space=\"preserve\">" +
                       xmlEscaped(rest) + "</w:t></w:r></w:p>";
            in.odt += "<text:p text:style-name=\"First_20_paragraph\"><text:span text:style-name=\"T1\">" +
                      xmlEscaped(first) + "</text:span>" + xmlEscaped(rest) + "</text:p>";
        }
        in.docx += "</w:body></w:document>";
        in.odt += "</office:text></office:body></office:document-content>";
        return in;
    }();
    return inputs;
}

void copyBytes(benchmark::State& state, const std::string* input) {
    std::vector<uint8_t> to(input->size());
    for (auto _ : state) {
        std::memcpy(to.data(), input->data(), input->size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input->size()));
}

// One reader over the input into a block of the loader's size, as the loader calls it.
template <typename Read> void readInto(benchmark::State& state, const std::string* input, Read read) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(input->data());
    auto size = uint32_t(input->size());
    for (auto _ : state) {
        OutputBlock out;
        HeadingList headings;
        openOutput(out, size + kBlockReserve);
        benchmark::DoNotOptimize(read(bytes, size, out, headings));
        std::free(out.data);
        releaseHeadings(headings);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input->size()));
}

void registerAll() {
    // The lambdas below run after this function has returned; their captured reference stays valid
    // because it names the static inputs.
    const OfficeInputs& in = officeInputs();
    auto add = [](const std::string& name, auto&& run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMicrosecond)->UseRealTime();
    };
    add("memcpy/markdown", [&in](benchmark::State& st) { copyBytes(st, &in.markdown); });
    add("memcpy/docx", [&in](benchmark::State& st) { copyBytes(st, &in.docx); });
    add("memcpy/odt", [&in](benchmark::State& st) { copyBytes(st, &in.odt); });
    add("convertMarkdown/markdown", [&in](benchmark::State& st) {
        readInto(st, &in.markdown, [](const uint8_t* b, uint32_t n, OutputBlock& out, HeadingList& h) {
            return convertMarkdown(b, n, out, &h);
        });
    });
    add("convertOfficeXml/docx", [&in](benchmark::State& st) {
        readInto(st, &in.docx, [](const uint8_t* b, uint32_t n, OutputBlock& out, HeadingList& h) {
            return convertOfficeXml(DOCX, b, n, out, &h);
        });
    });
    add("convertOfficeXml/odt", [&in](benchmark::State& st) {
        readInto(st, &in.odt, [](const uint8_t* b, uint32_t n, OutputBlock& out, HeadingList& h) {
            return convertOfficeXml(ODT, b, n, out, &h);
        });
    });
}

// The comma operator turns the void call into an initializer, which registers the benchmarks
// before main starts.
const bool registered = (registerAll(), true);

}  // namespace
