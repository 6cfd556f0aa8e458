// An array of records grown by doubling with realloc: first records at the first growth, never past
// what a 32-bit size can count. False, the array as it was, when the room cannot be had.
#pragma once

#include <cstdint>
#include <cstdlib>

template <typename T> bool growArray(T*& array, uint32_t& capacity, uint64_t needed, uint32_t first) {
    if (needed <= capacity) return true;
    uint64_t grown = capacity ? uint64_t(capacity) * 2 : first;
    while (grown < needed) grown *= 2;
    if (grown * sizeof(T) > UINT32_MAX) return false;
    void* p = std::realloc(array, size_t(grown) * sizeof(T));
    if (!p) return false;
    array = static_cast<T*>(p);
    capacity = uint32_t(grown);
    return true;
}
