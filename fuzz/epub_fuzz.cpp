// The container and package reading of EPUB books over any bytes: the input up to its first zero byte
// is the container, the rest the package. The package path found and every resolved href are clean
// archive paths: no empty, "." or ".." segment, no leading "/", shorter than their buffer. Every spine
// href lies inside the package's bytes, and the parts that name one manifest item share its href.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "import/containers/epub.h"

namespace {

void checkArchivePath(const char* path, uint32_t length) {
    FUZZ_CHECK(length > 0 && length < kMaxArchivePath && std::strlen(path) == length);
    FUZZ_CHECK(path[0] != '/' && path[length - 1] != '/');
    for (uint32_t i = 0; i < length;) {
        uint32_t j = i;
        while (j < length && path[j] != '/') ++j;
        uint32_t n = j - i;
        FUZZ_CHECK(n > 0);
        FUZZ_CHECK(!(n == 1 && path[i] == '.') && !(n == 2 && path[i] == '.' && path[i + 1] == '.'));
        i = j + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000000) return 0;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t containerSize = zero ? size_t(zero - data) : size;
    size_t packageSize = zero ? size - containerSize - 1 : 0;
    uint8_t* container = exactCopy(data, containerSize);
    uint8_t* package = exactCopy(zero ? zero + 1 : data, packageSize);

    char base[kMaxArchivePath];
    uint32_t baseLength = 0;
    if (findPackagePath(container, uint32_t(containerSize), base, sizeof base, &baseLength)) {
        checkArchivePath(base, baseLength);
    } else {
        std::strcpy(base, "OPS/package.opf");
        baseLength = uint32_t(std::strlen(base));
    }
    EpubSpine spine;
    EpubStatus status = readSpine(package, uint32_t(packageSize), spine);
    if (status == EpubOk) {
        FUZZ_CHECK(spine.count > 0 && spine.parts);
        for (uint32_t i = 0; i < spine.count; ++i) {
            const EpubPart& part = spine.parts[i];
            FUZZ_CHECK(part.href >= package && part.href + part.hrefLength <= package + packageSize);
            FUZZ_CHECK(part.item < spine.itemCount);
            for (uint32_t j = 0; j < i && j < 64; ++j) {
                const EpubPart& other = spine.parts[j];
                FUZZ_CHECK((other.item == part.item) == (other.href == part.href));
            }
            char path[kMaxArchivePath];
            uint32_t length = 0;
            if (resolveHref(base, baseLength, part.href, part.hrefLength, path, sizeof path, &length))
                checkArchivePath(path, length);
        }
    } else {
        FUZZ_CHECK(spine.parts == nullptr && spine.count == 0);
    }
    releaseSpine(spine);
    std::free(container);
    std::free(package);
    return 0;
}
