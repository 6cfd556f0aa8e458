/*
 * Defines the view's shared records and refreshes their client rectangle.
 */
#include "view/view_records_win.h"

#include "base/app_state_win.h"

ViewState viewState;
DocumentText documentText;

const char kViewClassName[] = "KELVIEWCLASS";

// The cast needs Rect to keep RECT's layout.
void fetchClientRect() { GetClientRect(appState.viewWindow, reinterpret_cast<RECT*>(&viewState.clientRect)); }
