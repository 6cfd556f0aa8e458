/*
 * Passes one atomic flag between the painter and the tick, swapping it from kIdle to the holder's
 * value.
 */
#include "view/busy_win.h"

#include <thread>

#include "view/view_records_win.h"

bool tryClaimBusy(uint8_t holder) {
    uint8_t idle = kIdle;
    return viewState.busy.compare_exchange_strong(idle, holder);
}

void claimBusy() {
    while (!tryClaimBusy(kPainting)) std::this_thread::yield();
}

void releaseBusy() { viewState.busy.store(kIdle); }

uint32_t holdReadingPosition() {
    claimBusy();
    viewState.positionHeld = true;
    uint32_t position = viewState.topLineOffset;
    releaseBusy();
    return position;
}

void releaseReadingPosition(const uint32_t* restore) {
    claimBusy();
    // Restored before the hold ends, under the same claim, so no tick can overwrite it in between.
    if (restore) viewState.topLineOffset = *restore;
    viewState.positionHeld = false;
    releaseBusy();
}
