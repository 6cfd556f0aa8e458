// The Format menu's dialogs: the font dialog (face, size, effects and the text's colour) and the colour
// dialog for the background. Each applies what was chosen to the view and lays it out again as needed;
// a cancel changes nothing. User-interface thread.
#pragma once

#include <cstdint>

void chooseViewFont();
void chooseBackground();

// The system's colour dialog, its custom colours white; with `fromColour` it opens in full at `colour`.
// False on a cancel, with `colour` as it was.
bool chooseColour(uint32_t& colour, bool fromColour);
