// The prompter's switches as the commands and keys change them: the mirror, the reading line, the held
// rate, the remote keys and the countdown. Each changes viewState.prompter and what shows it (the view
// drawn anew, the timer restarted at the held rate's period). User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>

void toggleMirror(bool upsideDown);
void toggleReadingLine();
void stepReadingLineBy(int direction);
// The picture's row shown at row y of the view: the same row, or counted from the bottom upside down.
int32_t pictureRow(int32_t y);
// The reading line placed at the picture's row y (a drag of the band).
void placeReadingLine(int32_t y);
// Whether the picture's row y lies on the band, where a click starts a drag instead of a page.
bool onReadingLine(int32_t y);
void setReadingLineColour(uint32_t colour);
void toggleHeldRate();
void toggleRemoteKeys();
void toggleCountdown();

// The remote keys and the media play/pause key: true when the key was taken as a prompter key.
bool prompterKeyPress(WPARAM key);
