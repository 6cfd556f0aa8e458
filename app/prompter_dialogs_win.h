// The prompter's dialog: the reading line's colour, chosen with the system's colour dialog.
#pragma once

void chooseReadingLineColour();
