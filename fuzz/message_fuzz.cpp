// Message composition: the result is the template with every marker replaced by the path, byte for
// byte, as a simple model builds it.
#include <string>

#include "app/message_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t templateLength = split ? size_t(split - data) : size;
    size_t pathStart = split ? templateLength + 1 : size;
    const uint8_t* pathEnd = static_cast<const uint8_t*>(std::memchr(data + pathStart, 0, size - pathStart));
    size_t pathLength = (pathEnd ? size_t(pathEnd - data) : size) - pathStart;
    char* messageTemplate = exactString(data, templateLength);
    char* path = exactString(data + pathStart, pathLength);

    std::string expected;
    for (size_t i = 0; i < templateLength; ++i) {
        if (messageTemplate[i] == 0x01 && messageTemplate[i + 1] == 'f') {
            expected += path;
            ++i;
        } else {
            expected += messageTemplate[i];
        }
    }
    char* text = composeMessage(messageTemplate, path);
    FUZZ_CHECK(text);
    FUZZ_CHECK(expected == text);
    std::free(text);
    std::free(path);
    std::free(messageTemplate);
    return 0;
}
