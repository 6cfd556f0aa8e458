// The settings passes over a settings file from the input: the load pass, then the save pass, then
// both once more over what was saved. The second save must write the same file as the first (what a
// pass reads it writes back), and the records must come back the same.
#include <string>

#include "fuzz/fuzz_support.h"
#include "settings/memory_file.h"
#include "settings/settings_keys.h"
#include "settings/settings_records.h"
#include "view/layout.h"

namespace {

struct Program : SettingsRecords {
    Program() {
        setDefaultFont(view.logFont);
        placement.showCmd = kShowNormal;
        placement.normalPosition = {50, 60, 850, 660};
        std::strcpy(document.documentName, "book.txt");
        document.fileSize = 1234;
    }
    // The shutdown save: the shown document becomes the outgoing one.
    bool save(const SettingsFileIo& io) {
        std::strcpy(document.previousDocumentName, document.documentName);
        document.outgoingFormat = document.documentFormat;
        return saveSettings(io, scope);
    }
};

std::string contents(const MemoryFile& f) {
    return std::string(reinterpret_cast<const char*>(f.bytes), f.length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000 || size < 1) return 0;
    bool shown = data[0] & 1;
    MemoryFile file;
    setMemoryFile(file, data + 1, uint32_t(size - 1));
    SettingsFileIo io = memoryFileIo(&file);

    Program first;
    first.fields.fileShown = shown;
    SettingsEffects effects;
    FUZZ_CHECK(loadSettings(io, first.scope, &effects) == (size > 1));  // an empty file counts as none
    FUZZ_CHECK(effects.trackbarPosition <= 0xFFFFFFFFu);
    // What was read is in the program's range, whatever the file held.
    const ViewState& v = first.view;
    FUZZ_CHECK(v.scrollMode <= Wave);
    for (int32_t margin : {v.marginLeft, v.marginTop, v.marginRight, v.marginBottom})
        FUZZ_CHECK(margin >= 0 && margin <= kMaxMargin);
    const int32_t largestFont = usableFontSize(INT32_MAX, first.scope.pixelsPerInch);
    FUZZ_CHECK(v.logFont.height >= -largestFont && v.logFont.height <= largestFont);
    FUZZ_CHECK(v.logFont.width >= -largestFont && v.logFont.width <= largestFont);
    FUZZ_CHECK(usableWindowRect(first.placement.normalPosition));
    FUZZ_CHECK(first.recent.count <= kRecentSlots);
    for (uint32_t i = 0; i < first.recent.count; ++i)
        FUZZ_CHECK(std::memchr(first.recent.slots[i], 0, kRecentSlotSize));
    FUZZ_CHECK(std::memchr(first.view.logFont.faceName, 0, sizeof first.view.logFont.faceName));
    FUZZ_CHECK(std::memchr(first.fields.profileName, 0, sizeof first.fields.profileName));
    FUZZ_CHECK(first.save(io));
    std::string saved = contents(file);

    Program second;
    second.fields.fileShown = shown;
    FUZZ_CHECK(loadSettings(io, second.scope, &effects));
    FUZZ_CHECK(second.view.marginLeft == first.view.marginLeft &&
               second.view.logFont.height == first.view.logFont.height);
    FUZZ_CHECK(second.view.textColor == first.view.textColor &&
               second.view.backColor == first.view.backColor);
    FUZZ_CHECK(second.view.scrollMode == first.view.scrollMode && second.view.speed == first.view.speed);
    FUZZ_CHECK(std::strcmp(second.view.logFont.faceName, first.view.logFont.faceName) == 0);
    FUZZ_CHECK(second.recent.count == first.recent.count);
    FUZZ_CHECK(second.document.documentEncoding == first.document.documentEncoding);
    FUZZ_CHECK(second.save(io));
    std::string again = contents(file);
    if (again != saved) {
        size_t i = 0;
        while (i < again.size() && i < saved.size() && again[i] == saved[i]) ++i;
        std::fprintf(stderr, "saves differ at %zu of %zu/%zu\nfirst: ", i, saved.size(), again.size());
        for (unsigned char c : saved.substr(i > 40 ? i - 40 : 0, 80))
            std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
        std::fprintf(stderr, "\nagain: ");
        for (unsigned char c : again.substr(i > 40 ? i - 40 : 0, 80))
            std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
        std::fprintf(stderr, "\n");
    }
    FUZZ_CHECK(again == saved);
    releaseMemoryFile(file);
    return 0;
}
