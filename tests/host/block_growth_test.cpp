// The two blocks that grow while a document loads, the text's output block and the view's line table,
// in an address space that cannot take a block half as large again, as a 32-bit process's is once a
// text of a hundred megabytes is in it: they still grow by a share of themselves, a few copies in all,
// never 50000 bytes at a time (which copies the text once per step). Each case runs in a child process
// whose address space is limited; the sanitizers' builds reserve their own and skip it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "import/output_block.h"
#include "view/line_table.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A block of 40 MB that must grow to 46 MB, when the address space has room for 2.3 times the block
// beside what the process holds: a block half as large again does not fit beside the old one while
// it is copied, one a quarter larger does.
constexpr uint32_t kStart = 40u << 20;
constexpr uint32_t kTarget = 46u << 20;
constexpr uint64_t kRoom = uint64_t(kStart) * 23 / 10;
// Copies that a growth by shares of the block needs at most (one, in fact); 50000 bytes at a time
// would take about 120.
constexpr uint32_t kFewCopies = 4;

// Limits the child's address space to what it maps now and `room` bytes more.
void limitAddressSpace(uint64_t room) {
    unsigned long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%lu", &pages) != 1) _exit(3);
    std::fclose(statm);
    uint64_t limit = uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE)) + room;
    rlimit r = {rlim_t(limit), rlim_t(limit)};
    if (setrlimit(RLIMIT_AS, &r) != 0) _exit(3);
}

// The output block grows from kStart to kTarget; exits 0 when it was copied at most kFewCopies times.
void growOutputBlock() {
    limitAddressSpace(kRoom);
    OutputBlock out;
    if (!openOutput(out, kStart)) _exit(4);
    const uint8_t* block = out.data;
    uint32_t copies = 0;
    while (out.length < kTarget) {
        if (!reserveOutput(out, kSmallWrite)) _exit(5);
        out.length += kSmallWrite;
        if (out.data != block) ++copies;
        block = out.data;
    }
    std::fprintf(stderr, "%u copies\n", copies);
    _exit(copies <= kFewCopies ? 0 : 1);
}

// The same for the line table, from a block of kStart bytes that is nearly full.
void growLineTable() {
    limitAddressSpace(kRoom);
    LineTable table;
    table.words = static_cast<uint32_t*>(std::malloc(kStart));
    if (!table.words) _exit(4);
    table.capacity = kStart;
    table.words[0] = kStart - 2 * kLineTableHeadroom;  // the bytes used, as if the table were filled
    const uint32_t* block = table.words;
    uint32_t copies = 0;
    for (uint32_t offset = 0; table.words[0] < kTarget; ++offset) {
        if (!appendLineStart(table, offset)) _exit(5);
        if (table.words != block) ++copies;
        block = table.words;
    }
    std::fprintf(stderr, "%u copies\n", copies);
    _exit(copies <= kFewCopies ? 0 : 1);
}

TEST(BlockGrowth, OutputBlockInACrowdedAddressSpace) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve the address space themselves";
    EXPECT_EXIT(growOutputBlock(), ::testing::ExitedWithCode(0), "copies");
}

TEST(BlockGrowth, LineTableInACrowdedAddressSpace) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve the address space themselves";
    EXPECT_EXIT(growLineTable(), ::testing::ExitedWithCode(0), "copies");
}

}  // namespace
