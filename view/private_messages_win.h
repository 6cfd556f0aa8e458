// The program's private window messages, every one of them, so that no two share a number. Each is
// posted, never sent, by the program's own code; the comment says by whom and to which window.
#pragma once

#include <windows.h>

// Mouse-idle timer (view/autoscroll_win) to the main window: hide the mouse cursor.
constexpr UINT kHideCursorMessage = WM_USER + 10;
// Autoscroll tick (view/autoscroll_win) to the view: draw the steps made since the last picture
// (view/painter_win's paintTicks).
constexpr UINT kTickPaintMessage = WM_USER + 11;
// A kept drop (app/open_document_win) to the main window: open currentPath once the drop's message has
// returned to whoever dropped the file.
constexpr UINT kOpenDroppedMessage = WM_USER + 12;
// The view's left click (view/view_window_win) to the main window, sent: wParam is 1 in the upper half
// of the view, 0 in the lower.
constexpr UINT kViewClickMessage = WM_USER + 14;
// The painter to the view, when the text came round while the whole of it is in view: autoscroll is
// switched off (toggleAutoscroll) once the paint is over.
constexpr UINT kToggleAutoscrollMessage = WM_USER + 13;
// A handed-over document (app/single_instance_win) to the main window: come forward and open the path
// a second start handed over, once its WM_COPYDATA has returned.
constexpr UINT kOpenHandedOverMessage = WM_USER + 15;
// The second view (view/second_view_win) to the main window, when it has closed: the display is kept on
// only while a view shows the moving text, and a main window hidden by its own close closes now.
constexpr UINT kSecondViewClosedMessage = WM_USER + 16;
