/*
 * Keeps the recent list by moving whole slots: a search decides how many shift down, then the path
 * goes into slot 0.
 */
#include "settings/recent_files.h"

#include <cstring>

namespace {

bool sameSlot(const char* slot, const char* path, uint32_t pathLength) {
    return uint32_t(strnlen(slot, kRecentSlotSize)) == pathLength && memcmp(slot, path, pathLength) == 0;
}

}  // namespace

void addRecentFile(RecentFiles& list, const char* path) {
    // The form the slot will hold, so that a path longer than that is still found again.
    char stored[kRecentStoredChars + 1];
    uint32_t length = uint32_t(strnlen(path, kRecentStoredChars));
    if (length == 0) return;
    memcpy(stored, path, length);
    stored[length] = 0;

    if (list.count > kRecentSlots) list.count = kRecentSlots;
    uint32_t moved = list.count;  // slots 0 .. moved - 1 go one place down
    for (uint32_t i = 0; i < list.count; ++i) {
        if (sameSlot(list.slots[i], stored, length)) {
            if (i == 0) return;
            moved = i;
            break;
        }
    }
    // Not found: with 3 in use, moved stays 3 and count becomes 4; with all 10 in use, moved is 9
    // and the oldest path is overwritten.
    if (moved == list.count) {
        if (list.count == kRecentSlots) moved = kRecentSlots - 1;
        list.count = moved + 1;
    }
    // Runs from the bottom up, so each slot is copied down before it is overwritten.
    for (uint32_t i = moved; i > 0; --i) memcpy(list.slots[i], list.slots[i - 1], kRecentSlotSize);
    memcpy(list.slots[0], stored, length + 1);
}

RecentCopy copyRecentPath(const RecentFiles& list, uint32_t slot, char* out, uint32_t outCapacity) {
    if (slot >= kRecentSlots || slot >= list.count || list.slots[slot][0] == 0) return kRecentEmpty;
    uint32_t n = uint32_t(strnlen(list.slots[slot], kRecentSlotSize));
    // A capacity of 256 takes at most 255 characters; testing for 0 first keeps the subtraction
    // from wrapping.
    if (outCapacity == 0 || n > outCapacity - 1) return kRecentTooLong;
    memcpy(out, list.slots[slot], n);
    out[n] = 0;
    return kRecentCopied;
}
