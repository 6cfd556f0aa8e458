#include "import/output_block.h"

#include <cstdlib>
#include <cstring>

uint8_t* growBuffer(uint8_t* block, uint32_t used, uint32_t& capacity, uint32_t needed) {
    uint64_t wanted = uint64_t(used) + needed + kGrowthHeadroom;
    if (wanted < capacity) return block;
    // The steps of growth taken at once: the smallest number of kGrowthStep that leaves wanted below
    // the capacity.
    uint64_t steps = (wanted - capacity) / kGrowthStep + 1;
    uint64_t grown = uint64_t(capacity) + steps * kGrowthStep;
    if (grown > UINT32_MAX || used > capacity) return nullptr;
    // A large block grows by at least half its size (still in whole steps): growing a text of many
    // megabytes 50000 bytes at a time would copy it over and over. Without memory for that much, a
    // quarter is tried, then an eighth, and so on down to the growth needed, so that in a crowded
    // address space the block still grows by a share of itself and is copied a few times, not once
    // per step.
    void* fresh = nullptr;
    for (uint64_t share = capacity / 2; !fresh; share /= 2) {
        uint64_t ample = uint64_t(capacity) + share / kGrowthStep * kGrowthStep;
        if (ample <= grown) break;
        if (ample <= UINT32_MAX) {
            fresh = std::malloc(size_t(ample));
            if (fresh) grown = ample;
        }
    }
    if (!fresh) fresh = std::malloc(size_t(grown));
    if (!fresh) return nullptr;
    // Whole 4-byte words, as far as the old block reaches.
    uint64_t copied = (uint64_t(used) + 3) & ~uint64_t(3);
    if (copied > capacity) copied = capacity;
    if (copied) std::memcpy(fresh, block, size_t(copied));
    std::free(block);
    capacity = uint32_t(grown);
    return static_cast<uint8_t*>(fresh);
}

bool openOutput(OutputBlock& out, uint32_t capacity) {
    out.data = static_cast<uint8_t*>(std::malloc(capacity ? capacity : 1));
    out.capacity = out.data ? capacity : 0;
    out.length = 0;
    out.failed = !out.data;
    return out.data != nullptr;
}

bool reserveOutputSlow(OutputBlock& out, uint32_t needed) {
    uint32_t capacity = out.capacity;
    uint8_t* block = growBuffer(out.data, out.length, capacity, needed);
    if (!block) {
        out.failed = true;
        return false;
    }
    out.data = block;
    out.capacity = capacity;
    return true;
}
