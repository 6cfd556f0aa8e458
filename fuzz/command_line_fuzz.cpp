// The command line: three zero-separated strings from the input (the line, the program's path, its
// folder), each in a block of its own size. The path is always terminated within its 256 bytes, and a
// relative argument is put under the program's folder.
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
    if (parseCommandLine(commandLine, programPath, programDir, currentPath)) {
        size_t n = strnlen(currentPath, kPathSize);
        FUZZ_CHECK(n < kPathSize);
        FUZZ_CHECK(n > 0);
    } else {
        for (uint32_t i = 0; i < kPathSize; ++i) FUZZ_CHECK(uint8_t(currentPath[i]) == 0x55);
    }
    std::free(currentPath);
    std::free(programDir);
    std::free(programPath);
    std::free(commandLine);
    return 0;
}
