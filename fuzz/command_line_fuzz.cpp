// The command line: three zero-separated strings from the input (the line, the program's path, its
// folder), each in a block of its own size. A path taken is always terminated within its 256 bytes; a
// path refused leaves currentPath untouched and its text, terminated, in the small message buffer.
#include "app/command_line.h"
#include "fuzz/fuzz_support.h"

namespace {
char* nextString(const uint8_t*& data, size_t& size) {
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t n = zero ? size_t(zero - data) : size;
    char* s = exactString(data, n);
    size_t used = zero ? n + 1 : n;
    data += used;
    size -= used;
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* commandLine = nextString(data, size);
    char* programPath = nextString(data, size);
    char* programDir = nextString(data, size);
    auto* currentPath = static_cast<char*>(std::malloc(kPathSize));
    if (!currentPath) return 0;
    std::memset(currentPath, 0x55, kPathSize);
    constexpr uint32_t kRefusedSize = 32;
    auto* refused = static_cast<char*>(std::malloc(kRefusedSize));
    if (!refused) return 0;
    std::memset(refused, 0x55, kRefusedSize);
    CommandLinePath result =
        parseCommandLine(commandLine, programPath, programDir, currentPath, refused, kRefusedSize);
    if (result == kPathTaken) {
        size_t n = strnlen(currentPath, kPathSize);
        FUZZ_CHECK(n < kPathSize);
        FUZZ_CHECK(n > 0);
    } else {
        for (uint32_t i = 0; i < kPathSize; ++i) FUZZ_CHECK(uint8_t(currentPath[i]) == 0x55);
    }
    if (result == kPathTooLong) FUZZ_CHECK(strnlen(refused, kRefusedSize) < kRefusedSize);
    std::free(refused);
    std::free(currentPath);
    std::free(programDir);
    std::free(programPath);
    std::free(commandLine);
    return 0;
}
