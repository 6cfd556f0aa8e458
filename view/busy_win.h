// The flag busy (viewState.busy) as the user-interface thread holds it: the painter and the autoscroll
// tick share firstLine, firstLineY and the line table under it, and whatever changes them on this
// thread claims it first. The tick claims it for itself on the timer thread and never waits while it
// holds it. Also the hold on the reading position that the open command keeps across a load.
#pragma once

#include <cstdint>

// Claims viewState.busy for the user-interface thread, waiting out a tick that is stepping (a tick
// never waits for this thread while it holds the flag). Pair with releaseBusy; never claimed twice.
void claimBusy();
void releaseBusy();

// Claims viewState.busy for `holder` (kPainting, or kStepping for the tick) when it is free, without
// waiting: false when it is held. Released with releaseBusy.
bool tryClaimBusy(uint8_t holder);

// The open command holds the reading position from its record lookup until the next document is laid
// out, so that a tick of the outgoing text cannot overwrite the incoming position. hold returns the
// position it found (the outgoing document's); release puts `restore` back when one is given (a
// failed open), and lets the ticks move the position again.
uint32_t holdReadingPosition();
void releaseReadingPosition(const uint32_t* restore = nullptr);
