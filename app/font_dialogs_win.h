// The Format menu's dialogs: the font dialog (face, size, effects and the text's colour) and the colour
// dialog for the background. Each applies what was chosen to the view and lays it out again as needed;
// a cancel changes nothing. User-interface thread.
#pragma once

void chooseViewFont();
void chooseBackground();
