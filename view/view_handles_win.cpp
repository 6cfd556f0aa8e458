/*
 * Holds the view's shared Win32 state, starting with null handles.
 */
#include "view/view_handles_win.h"

ViewHandles viewHandles;
