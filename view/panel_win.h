// The toolbar panel, dialog IDD_PANEL: the autoscroll controller. Its buttons start and stop autoscroll
// and step the speed, or forward commands to the main window; its trackbar's position is the speed.
// The panel is a child of the main window and lives as long as it.
#pragma once

#include <windows.h>

INT_PTR CALLBACK panelProcedure(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);

// The trackbar's range for the current scroll mode (1 .. 20 Smooth, 1 .. 61 otherwise) and its
// position at the speed, brought into that range first. Whoever sets the mode or the speed calls it.
void setSpeedTrackbar();

// The controls placed again at the view's resolution (after it changed).
void placePanelControls();
