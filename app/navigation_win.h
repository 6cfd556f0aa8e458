// Moving about the document shown: jumps that put a line at the top of the view, or a match at the
// reading position a third of the way down, each pushing the position it left into the history; back
// and forward through the history; the go-to dialog. A jump ends in one full repaint, and autoscroll,
// when it runs, goes on from the new place. User-interface thread.
#pragma once

#include <cstdint>

#include "view/navigation.h"

// An open: the history of the document shown goes.
void clearJumpHistory();

enum class JumpPlace : uint8_t { Top, ReadingPosition };

// Puts the line holding `offset` (a display-text offset) at the top, or a third of the view down; the
// position left goes into the history. Nothing when no document is laid out.
void jumpTo(uint32_t offset, JumpPlace place);

// The position left by a move that is not a jump of this module's (Home, End): into the history.
void noteJumpFrom();

void goBackCommand();
void goForwardCommand();

// The go-to dialog: a percentage (or, with "Line number" checked, a line) to go to.
void goToCommand();

// The line offset a go-to request stands for in the document laid out; false for none.
bool goToOffset(const GoToRequest& request, uint32_t* offset);
