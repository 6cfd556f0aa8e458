// The resources: every dialog template creates with its controls, ids, classes, styles, texts and
// rectangles in template order; the button images load with their sizes and bevels; the link cursor;
// the built program's manifest and version resource; every dialog opened from its command with the
// common controls of version 6.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/fullscreen_win.h"
#include "view/view_handles_win.h"
#include "view/layout.h"

namespace {

// A static control without an id of its own has -1 in the template, which is 0xFFFF once cut to a
// WORD, as expectControls does with GetDlgCtrlID's result.
constexpr WORD kNoId = 0xFFFF;

// Leaves the messages to the dialog manager, so a dialog made with it shows what the template
// alone gives. TRUE for WM_INITDIALOG lets the manager set the first focus.
INT_PTR CALLBACK trivialProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

struct ControlLayout {
    WORD id;
    const char* className;
    // Button and static types are numbers in the low style bits, not flags, so they are cut out
    // with a mask and compared whole. A mask of 0 with type 0 holds for any style and skips the
    // check.
    DWORD typeMask, type;  // (style & typeMask) == type
    DWORD required;        // style bits that must be set
    bool visible;
    const char* text;  // nullptr: not compared
    // x below 0 leaves the left and top edges uncompared.
    int x, y, w, h;    // dialog units; w 0: the control places itself (not compared)
};

struct DialogLayout {
    WORD id;
    const char* caption;
    int w, h;
    DWORD styleRequired, styleForbidden;
};

// Owns the dialog made from a template and, for a child template, the plain window it lies in;
// both go when the object does. window stays null if creation fails, which expectDialog checks
// first.
struct Dialog {
    HWND parent = nullptr;
    HWND window = nullptr;
    explicit Dialog(WORD id, bool child = false) {
        // The trackbar and up-down classes must be registered before a dialog that uses them is
        // created, or its creation fails. The static initializer runs this once for the process.
        static bool once = [] {
            INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
            InitCommonControlsEx(&controls);
            return true;
        }();
        (void)once;
        if (child)
            parent = CreateWindowA("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 200, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        window = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), parent, trivialProc, 0);
    }
    ~Dialog() {
        // The dialog goes first: destroying its parent would destroy it too and leave window
        // naming a dead handle.
        if (window) DestroyWindow(window);
        if (parent) DestroyWindow(parent);
    }
    // As the dialog manager places a control: origin and size converted separately.
    RECT units(int x, int y, int w, int h) const {
        // r holds an origin and a size, not two corners, because rounding is done per value. With
        // 6 pixels to 4 units, x 1 and w 1 map to 2 and 2, a right edge of 4, while a corner at 2
        // would map to 3.
        RECT r = {x, y, w, h};
        MapDialogRect(window, &r);
        return {r.left, r.top, r.left + r.right, r.top + r.bottom};
    }
    RECT placed(HWND control) const {
        RECT r;
        GetWindowRect(control, &r);
        // The screen rectangle is taken as two points and turned into the dialog's client
        // coordinates, the ones units() gives.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
};

std::string className(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

void expectDialog(const Dialog& dialog, const DialogLayout& layout) {
    ASSERT_NE(dialog.window, nullptr) << "dialog " << layout.id;
    LONG style = GetWindowLongA(dialog.window, GWL_STYLE);
    EXPECT_EQ(DWORD(style) & layout.styleRequired, layout.styleRequired) << "dialog " << layout.id;
    EXPECT_EQ(DWORD(style) & layout.styleForbidden, 0u) << "dialog " << layout.id;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a layout that asks for WS_BORDER alone,
    // like the panel's, comes in here as well.
    if (layout.styleRequired & WS_CAPTION) {
        EXPECT_NE(GetWindowLongA(dialog.window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0)
            << "dialog " << layout.id;
    }
    if (layout.caption) {
        EXPECT_EQ(windowText(dialog.window), layout.caption);
    }
    // The template gives the size of the client area, so the caption and borders are left out of
    // the comparison.
    RECT client, expected = dialog.units(0, 0, layout.w, layout.h);
    GetClientRect(dialog.window, &client);
    EXPECT_EQ(client.right, expected.right) << "dialog " << layout.id;
    EXPECT_EQ(client.bottom, expected.bottom) << "dialog " << layout.id;
    // The template's font: "MS Shell Dlg" at 8 points.
    HFONT font = HFONT(SendMessageA(dialog.window, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << "dialog " << layout.id;
    LOGFONTA logFont = {};
    GetObjectA(font, sizeof logFont, &logFont);
    EXPECT_STREQ(logFont.lfFaceName, "MS Shell Dlg") << "dialog " << layout.id;
    HDC screen = GetDC(nullptr);
    // A negative height is the character height in pixels. 8 points at 96 dots an inch are 8 * 96
    // / 72 = 10.67, rounded by MulDiv to 11, so -11 is expected.
    EXPECT_EQ(logFont.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72)) << "dialog " << layout.id;
    ReleaseDC(nullptr, screen);
}

// Walks the dialog's children and the expected rows side by side. Children come in the order they
// were created, which is the template's, so row n belongs to child n; the order check first tells
// a missing or moved control by its ids.
void expectControls(const Dialog& dialog, const std::vector<ControlLayout>& layouts) {
    std::vector<WORD> order, expectedOrder;
    for (HWND child = GetWindow(dialog.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        order.push_back(WORD(GetDlgCtrlID(child)));
    for (const ControlLayout& layout : layouts) expectedOrder.push_back(layout.id);
    EXPECT_EQ(order, expectedOrder) << "template order";

    RECT client;
    GetClientRect(dialog.window, &client);
    HWND child = GetWindow(dialog.window, GW_CHILD);
    for (const ControlLayout& layout : layouts) {
        SCOPED_TRACE("control " + std::to_string(layout.id));
        // Fewer children than rows ends the walk here, before a null window is asked for its
        // style.
        ASSERT_NE(child, nullptr);
        HWND control = child;
        child = GetWindow(child, GW_HWNDNEXT);
        EXPECT_STRCASEEQ(className(control).c_str(), layout.className);
        DWORD style = DWORD(GetWindowLongA(control, GWL_STYLE));
        EXPECT_EQ(style & layout.typeMask, layout.type);
        EXPECT_EQ(style & layout.required, layout.required);
        EXPECT_EQ((style & WS_VISIBLE) != 0, layout.visible);
        if (layout.text) {
            EXPECT_EQ(windowText(control), layout.text);
        }
        RECT placed = dialog.placed(control), expected = dialog.units(layout.x, layout.y, layout.w, layout.h);
        // Rows with x -1 are up-down controls, which place themselves beside their edit box.
        if (layout.x >= 0) {
            EXPECT_EQ(placed.left, expected.left);
            EXPECT_EQ(placed.top, expected.top);
        }
        // A width of 0 leaves out the far edges of edit boxes shrunk by their up-down, of the icon
        // and of the combo box.
        if (layout.w) {
            EXPECT_EQ(placed.right, expected.right);
            EXPECT_EQ(placed.bottom, expected.bottom);
        }
        // Hidden controls lie outside what a user could see even if they were shown.
        if (!layout.visible) {
            EXPECT_GE(placed.left, client.right);
        }
    }
}

constexpr DWORD kButtonType = BS_TYPEMASK;
constexpr DWORD kStaticType = SS_TYPEMASK;
constexpr DWORD kPopupDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;

TEST(Resources, PanelDialog510) {
    Dialog dialog(IDD_PANEL, true);
    expectDialog(dialog, {IDD_PANEL, nullptr, 305, 17, WS_CHILD | WS_VISIBLE | WS_BORDER, WS_POPUP});
    // WS_BORDER is half of WS_CAPTION, so the two bits are masked and compared with the pair: a
    // border alone is right, a caption is not.
    EXPECT_NE(GetWindowLongA(dialog.window, GWL_STYLE) & WS_CAPTION, LONG(WS_CAPTION));
    EXPECT_NE(GetWindowLongA(dialog.window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
    const DWORD ownerDrawn = BS_OWNERDRAW;
    expectControls(
        dialog,
        {
            {IDC_PANEL_OPEN, "Button", kButtonType, ownerDrawn, WS_TABSTOP, true, "", 4, 2, 12, 12},
            {IDC_PANEL_FONT, "Button", kButtonType, ownerDrawn, WS_TABSTOP, true, "", 24, 2, 12, 12},
            {IDC_PANEL_BACKGROUND, "Button", kButtonType, ownerDrawn, WS_TABSTOP, true, "", 40, 2, 12, 12},
            {IDC_PANEL_SLOWER, "Button", kButtonType, ownerDrawn, WS_TABSTOP, true, "", 56, 2, 12, 12},
            {IDC_PANEL_SPEED, TRACKBAR_CLASSA, 0, 0, TBS_AUTOTICKS, true, nullptr, 71, 3, 50, 9},
            {IDC_PANEL_FASTER, "Button", kButtonType, ownerDrawn, WS_TABSTOP, true, "", 126, 2, 12, 12},
            {IDC_PANEL_AUTOSCROLL, "Button", kButtonType, ownerDrawn, WS_TABSTOP, true, "", 144, 2, 30, 12},
            {IDC_PANEL_PROPERTIES, "Button", kButtonType, ownerDrawn, WS_TABSTOP, true, "", 182, 2, 12, 12},
            {IDC_PANEL_RATE, "Static", kStaticType, SS_OWNERDRAW, 0, true, "", 198, 2, 18, 12},
            {IDC_PANEL_POSITION, "Static", kStaticType, SS_OWNERDRAW, SS_NOTIFY, true, "0", 282, 2, 19, 13},
        });
    EXPECT_EQ(GetParent(dialog.window), dialog.parent);
}

TEST(Resources, AboutDialog540) {
    Dialog dialog(IDD_ABOUT);
    // The box of before with the hyphenation's notice below its button.
    expectDialog(dialog, {IDD_ABOUT, "About program", 289, 222, kPopupDialog, WS_CHILD});
    expectControls(
        dialog,
        {
            {IDC_ABOUT_OK, "Button", kButtonType, BS_DEFPUSHBUTTON, WS_TABSTOP, true, "&OK", 97, 147, 90, 15},
            {IDC_ABOUT_BANNER, "Static", kStaticType, SS_LEFT, 0, true, "", 36, 10, 248, 98},
            // The icon control takes the icon's own size.
            {kNoId, "Static", kStaticType, SS_ICON, 0, true, nullptr, 10, 11, 0, 0},
            {IDC_ABOUT_WEB, "Static", kStaticType, SS_LEFT, 0, true, nullptr, 5, 110, 279, 15},
            {IDC_ABOUT_MAIL, "Static", kStaticType, SS_LEFT, 0, true, nullptr, 5, 127, 279, 15},
            {IDC_ABOUT_NOTICE, "Static", kStaticType, SS_LEFT, 0, true, nullptr, 5, 168, 279, 48},
        });
    // The icon has no id to ask for, so it is found as the window that follows the banner in
    // template order.
    HWND icon = GetWindow(GetDlgItem(dialog.window, IDC_ABOUT_BANNER), GW_HWNDNEXT);
    EXPECT_NE(SendMessageA(icon, STM_GETICON, 0, 0), 0);
    std::string web = windowText(GetDlgItem(dialog.window, IDC_ABOUT_WEB));
    std::string mail = windowText(GetDlgItem(dialog.window, IDC_ABOUT_MAIL));
    // rfind with position 0 tries the start of the string alone, so 0 means the text begins with
    // the prefix.
    EXPECT_EQ(web.rfind("http://", 0), 0u) << web;
    EXPECT_EQ(mail.rfind("mailto:", 0), 0u) << mail;
    EXPECT_NE(mail.find('@'), std::string::npos) << mail;
    EXPECT_LE(web.size(), 254u);
    EXPECT_LE(mail.size(), 254u);
}

TEST(Resources, PropertiesDialog560) {
    Dialog dialog(IDD_PROPERTIES);
    expectDialog(dialog, {IDD_PROPERTIES, "Properties", 322, 119, kPopupDialog, WS_CHILD});
    const DWORD check = BS_AUTOCHECKBOX, radio = BS_AUTORADIOBUTTON, group = BS_GROUPBOX;
    const DWORD edit = ES_NUMBER | WS_TABSTOP;
    // UDS_AUTOBUDDY takes the window just before the up-down in the order of creation as its edit
    // box, which is why the template order matters; UDS_SETBUDDYINT writes the position into it
    // and UDS_NOTHOUSANDS keeps separators out.
    const DWORD spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    // The hidden controls start at x 340, right of the dialog's 322 units, so expectControls can
    // check that they lie outside. The edit boxes have w 0 here because their up-down has narrowed
    // them.
    expectControls(
        dialog,
        {
            {IDC_PROP_SCROLL_TYPE_GROUP, "Button", kButtonType, group, WS_GROUP, true, "Autoscrolling type",
             7, 4, 145, 28},
            {IDC_PROP_SMOOTH, "Button", kButtonType, radio, 0, true, "Smooth", 15, 16, 90, 10},
            {IDC_PROP_HALFSCREEN, "Button", kButtonType, radio, 0, false, "Halfscreen", 340, 4, 120, 10},
            {IDC_PROP_INSTANT_HALF_SHIFT, "Button", kButtonType, check, 0, false,
             "Instant shift of half of screen", 340, 16, 120, 10},
            {IDC_PROP_WAVE, "Button", kButtonType, radio, 0, false, "Cyclic (wave)", 340, 28, 120, 10},
            {IDC_PROP_SMOOTH_NEW_LINE, "Button", kButtonType, check, 0, false,
             "Smooth appearance of new line", 340, 40, 120, 10},
            {IDC_PROP_MARGINS_GROUP, "Button", kButtonType, group, WS_GROUP, true, "Margins", 7, 37, 145, 75},
            {IDC_PROP_TOP_LABEL, "Static", kStaticType, SS_LEFT, 0, true, "Upper:", 15, 54, 28, 8},
            {IDC_PROP_BOTTOM_LABEL, "Static", kStaticType, SS_LEFT, 0, true, "Bottom:", 15, 80, 28, 8},
            {IDC_PROP_LEFT_LABEL, "Static", kStaticType, SS_LEFT, 0, true, "Left:", 82, 54, 24, 8},
            {IDC_PROP_RIGHT_LABEL, "Static", kStaticType, SS_LEFT, 0, true, "Right:", 82, 80, 24, 8},
            // The up-down controls shrink their edit boxes and sit at their right edges (checked below).
            {IDC_PROP_MARGIN_TOP, "Edit", 0, 0, edit, true, "", 44, 52, 0, 0},
            {IDC_PROP_MARGIN_TOP_SPIN, UPDOWN_CLASSA, 0, 0, spin, true, nullptr, -1, 0, 0, 0},
            {IDC_PROP_MARGIN_BOTTOM, "Edit", 0, 0, edit, true, "", 44, 78, 0, 0},
            {IDC_PROP_MARGIN_BOTTOM_SPIN, UPDOWN_CLASSA, 0, 0, spin, true, nullptr, -1, 0, 0, 0},
            {IDC_PROP_MARGIN_LEFT, "Edit", 0, 0, edit, true, "", 108, 52, 0, 0},
            {IDC_PROP_MARGIN_LEFT_SPIN, UPDOWN_CLASSA, 0, 0, spin, true, nullptr, -1, 0, 0, 0},
            {IDC_PROP_MARGIN_RIGHT, "Edit", 0, 0, edit, true, "", 108, 78, 0, 0},
            {IDC_PROP_MARGIN_RIGHT_SPIN, UPDOWN_CLASSA, 0, 0, spin, true, nullptr, -1, 0, 0, 0},
            {IDC_PROP_AUTO_OPEN_LAST, "Button", kButtonType, check, WS_TABSTOP, true,
             "Autoopening of &last file", 162, 10, 152, 10},
            {IDC_PROP_AUTO_START, "Button", kButtonType, check, WS_TABSTOP, true, "Autostart of scrolling",
             162, 26, 152, 10},
            {IDC_PROP_AUTO_FULL_SCREEN, "Button", kButtonType, check, WS_TABSTOP, true,
             "Auto &full screen (in 20 sec.)", 162, 42, 152, 10},
            {IDC_PROP_ESCAPE_MINIMIZES, "Button", kButtonType, check, 0, false, "Minimization with &Escape",
             340, 52, 120, 10},
            {IDC_PROP_CLICK_SCROLLING, "Button", kButtonType, check, 0, false, "Scrolling with &mouse clicks",
             340, 64, 120, 10},
            {IDC_PROP_REPEAT_LAST_LINE, "Button", kButtonType, check, 0, false, "&Repeat last line", 340, 76,
             120, 10},
            {IDC_PROP_SHOW_TOOLBAR, "Button", kButtonType, check, 0, false, "Show &toolbar", 340, 88, 120,
             10},
            {IDC_PROP_LANGUAGE, "ComboBox", 3, CBS_DROPDOWNLIST, 0, false, nullptr, 340, 100, 0, 0},
            {IDC_PROP_LANGUAGE_LABEL, "Static", kStaticType, SS_LEFT, 0, false, "Language:", 340, 116, 60, 8},
            {IDOK, "Button", kButtonType, BS_DEFPUSHBUTTON, WS_TABSTOP, true, "&OK", 176, 96, 65, 15},
            {IDCANCEL, "Button", kButtonType, BS_PUSHBUTTON, WS_TABSTOP, true, "Cancel", 249, 96, 65, 15},
            {IDC_PROP_HOT_BUTTONS, "Button", kButtonType, BS_PUSHBUTTON, 0, false, "&Hot buttons...", 340,
             128, 80, 15},
            {IDC_PROP_PLUGINS, "Button", kButtonType, BS_PUSHBUTTON, 0, false, "&Plugins...", 340, 146, 80,
             15},
        });

    // Each up-down steps the edit box before it, at that box's right edge, within the box's template
    // rectangle, and writes plain numbers into it.
    const struct {
        // The edit box and its arrows share this rectangle of the template, so the arrows' top and
        // bottom and the right end are checked against it, in dialog units.
        int edit, spin, x, y, w, h;
    } pairs[] = {
        {IDC_PROP_MARGIN_TOP, IDC_PROP_MARGIN_TOP_SPIN, 44, 52, 32, 12},
        {IDC_PROP_MARGIN_BOTTOM, IDC_PROP_MARGIN_BOTTOM_SPIN, 44, 78, 32, 12},
        {IDC_PROP_MARGIN_LEFT, IDC_PROP_MARGIN_LEFT_SPIN, 108, 52, 36, 12},
        {IDC_PROP_MARGIN_RIGHT, IDC_PROP_MARGIN_RIGHT_SPIN, 108, 78, 36, 12},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE("up-down " + std::to_string(pair.spin));
        HWND edit = GetDlgItem(dialog.window, pair.edit), spin = GetDlgItem(dialog.window, pair.spin);
        EXPECT_EQ(HWND(SendMessageA(spin, UDM_GETBUDDY, 0, 0)), edit);
        // A bordered box: the dialog manager may turn the border into a sunken client edge.
        EXPECT_TRUE((GetWindowLongA(edit, GWL_STYLE) & WS_BORDER) ||
                    (GetWindowLongA(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
        RECT box = dialog.placed(edit), arrows = dialog.placed(spin),
             area = dialog.units(pair.x, pair.y, pair.w, pair.h);
        EXPECT_LE(box.right, arrows.left + 2);  // it may overlap the box's border
        EXPECT_GE(box.right, arrows.left - 2);
        EXPECT_EQ(arrows.top, area.top);
        EXPECT_EQ(arrows.bottom, area.bottom);
        EXPECT_LE(arrows.right, area.right + 2);
        // The range comes first: an up-down starts with a range of 0 to 100 and would cut the
        // position to fit it. Five digits also show that no thousands separator is written.
        SendMessageA(spin, UDM_SETRANGE32, 0, 32767);
        SendMessageA(spin, UDM_SETPOS32, 0, 12345);
        EXPECT_EQ(windowText(edit), "12345");
    }
    // The visible part: every visible control lies inside the dialog.
    RECT client;
    GetClientRect(dialog.window, &client);
    for (HWND child = GetWindow(dialog.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT r = dialog.placed(child);
        EXPECT_LE(r.right, client.right) << GetDlgCtrlID(child);
        EXPECT_LE(r.bottom, client.bottom) << GetDlgCtrlID(child);
    }
}

TEST(Resources, FullScreenStrip570) {
    Dialog dialog(IDD_FULL_SCREEN_STRIP);
    expectDialog(dialog, {IDD_FULL_SCREEN_STRIP, "", 457, 17, WS_POPUP, WS_VISIBLE | WS_CAPTION | WS_CHILD});
    EXPECT_EQ(GetWindow(dialog.window, GW_CHILD), nullptr);
    EXPECT_NE(GetWindowLongA(dialog.window, GWL_STYLE) & DS_3DLOOK, 0);
    // A popup can carry a menu bar, which is what the strip is for.
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_MAIN));
    EXPECT_TRUE(SetMenu(dialog.window, menu));
    EXPECT_EQ(GetMenu(dialog.window), menu);
    // Taken off before it is destroyed: a window destroys the menu it carries, so the strip must
    // no longer hold this one when it goes.
    SetMenu(dialog.window, nullptr);
    DestroyMenu(menu);
    EXPECT_FALSE(IsWindowVisible(dialog.window));
}

TEST(Resources, FormatDialog580) {
    Dialog dialog(IDD_FORMAT);
    expectDialog(dialog, {IDD_FORMAT, "Format selection", 281, 126, kPopupDialog, WS_CHILD});
    // LBS_SORT as the mask with type 0 demands that the list is unsorted.
    expectControls(
        dialog,
        {
            {IDC_FORMAT_LIST, "ListBox", LBS_SORT, 0, WS_TABSTOP | LBS_NOINTEGRALHEIGHT, true, nullptr, 3, 3,
             275, 97},
            {IDOK, "Button", kButtonType, BS_DEFPUSHBUTTON, WS_TABSTOP, true, "&OK", 45, 107, 90, 15},
            {IDCANCEL, "Button", kButtonType, BS_PUSHBUTTON, WS_TABSTOP, true, "Cancel", 146, 107, 90, 15},
        });
    // The list keeps the order of adding: the positions are the format numbers.
    HWND list = GetDlgItem(dialog.window, IDC_FORMAT_LIST);
    // Not in alphabetical order, so a sorted list would give FictionBook at position 0 and fail.
    const char* items[] = {"TXT", "HTML", "Rich Text Format (RTF)", "FictionBook 2 (FB2)"};
    for (const char* item : items) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(item));
    for (int i = 0; i < 4; ++i) {
        char text[64] = {};
        SendMessageA(list, LB_GETTEXT, i, LPARAM(text));
        EXPECT_STREQ(text, items[i]);
    }
}

TEST(Resources, ButtonImagesLoadWithSizeAndBevel) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    std::vector<int> ids;
    // The ids run without a gap and in pairs, the raised image and then the pressed one, so the
    // distance from the first tells them apart: even is raised, odd is pressed.
    for (int id = IDB_BUTTON_FIRST; id <= IDB_PROPERTIES_PRESSED; ++id) ids.push_back(id);
    ids.push_back(IDB_AUTOSCROLL_OFF);
    ids.push_back(IDB_AUTOSCROLL_ON);
    for (int id : ids) {
        SCOPED_TRACE("bitmap " + std::to_string(id));
        // LR_LOADMAP3DCOLORS replaces the greys of the image with the system's 3-D colours, which
        // is why the face can be compared with GetSysColor below.
        HBITMAP bitmap =
            HBITMAP(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info = {};
        GetObjectA(bitmap, sizeof info, &info);
        bool wide = id >= IDB_AUTOSCROLL_OFF;
        EXPECT_EQ(info.bmWidth, wide ? 50 : 24);
        EXPECT_EQ(info.bmHeight, 24);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // The face takes the current 3-D face colour; the raised images are lit at the top left, the
        // pressed (and the autoscroll-on) images are dark there.
        EXPECT_EQ(GetPixel(memory, 2, 2), GetSysColor(COLOR_3DFACE));
        bool pressed = wide ? id == IDB_AUTOSCROLL_ON : (id - IDB_BUTTON_FIRST) % 2 == 1;
        EXPECT_EQ(GetPixel(memory, 0, 0), pressed ? RGB(0, 0, 0) : RGB(255, 255, 255));
        // The far corner must have the opposite shade to the near one; 23 is the last row of 24.
        EXPECT_EQ(GetPixel(memory, info.bmWidth - 1, 23), pressed ? RGB(255, 255, 255) : RGB(0, 0, 0));
        // Something is drawn on the face.
        int ink = 0;
        // Starts 3 pixels in, so the bevel is not counted as ink: 18 rows of 18 pixels in a small
        // image, 18 of 44 in a wide one.
        for (int y = 3; y < 21; ++y)
            for (int x = 3; x < info.bmWidth - 3; ++x)
                ink += GetPixel(memory, x, y) != GetSysColor(COLOR_3DFACE);
        EXPECT_GT(ink, 20);
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
}

TEST(Resources, LinkCursorIsAHandWithItsHotSpotOnTheFinger) {
    HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_LINK_CURSOR));
    ASSERT_NE(cursor, nullptr);
    ICONINFO info = {};
    // Hands out copies of the cursor's bitmaps, which belong to the caller and are deleted at the
    // end; hbmColor is null for a black and white cursor.
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 11u);
    EXPECT_EQ(info.yHotspot, 1u);
    BITMAP mask = {};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    // The hot spot pixel is part of the hand (opaque in the mask).
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, info.hbmMask);
    // In the mask black is drawn and white lets the screen through.
    EXPECT_EQ(GetPixel(memory, 11, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(255, 255, 255));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
}

// The built program, read as the system reads it.

std::wstring wide(const char* text) {
    wchar_t buffer[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, MAX_PATH);
    return buffer;
}

std::string exePath() {
    std::string path = TEVRANO_EXE_PATH;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The activation context the system makes from the program's manifest, resource 1 of tevrano.exe.
struct ProgramContext {
    // CreateActCtxW reports failure with this value and not with null, so the destructor and the
    // test compare with it.
    HANDLE context = INVALID_HANDLE_VALUE;
    ProgramContext() {
        // Kept in a local for the whole constructor: lpSource points into it and must stay valid
        // until CreateActCtxW returns.
        std::wstring source = wide(exePath().c_str());
        ACTCTXW request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = source.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);
        context = CreateActCtxW(&request);
    }
    ~ProgramContext() {
        if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
    }
    // Reads one setting of the manifest by its namespace and name. Failures come back as text in
    // brackets, so the comparison in the test shows which of the two went wrong.
    std::wstring setting(const wchar_t* space, const wchar_t* name) const {
        typedef BOOL(WINAPI * Query)(DWORD, HANDLE, PCWSTR, PCWSTR, PWSTR, SIZE_T, SIZE_T*);
        // Looked up at run time, so the test program still starts on a system whose kernel32 has
        // no such function.
        auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryActCtxSettingsW")));
        if (!query) return L"(no QueryActCtxSettingsW)";
        wchar_t value[64] = {};
        SIZE_T written = 0;
        if (!query(0, context, space, name, value, 64, &written)) return L"(none)";
        return value;
    }
    // Returns the raw bytes of one kind of answer, cut to the length written. A failed query, 1024
    // bytes being too few among the causes, gives an empty vector, which the callers' size checks
    // catch before they copy anything.
    std::vector<BYTE> information(ULONG what) const {
        std::vector<BYTE> bytes(1024);
        SIZE_T written = 0;
        if (!QueryActCtxW(0, context, nullptr, what, bytes.data(), bytes.size(), &written)) return {};
        bytes.resize(written);
        return bytes;
    }
};

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Whether the module is the common controls library of version 6, by the name of the side-by-side
// assembly it was loaded from (its DllGetVersion is not trusted: Wine's answers 5.81 for both).
bool isCommonControls6(HMODULE library) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(library, path, MAX_PATH);
    // Put in lower case because strstr minds case and the name searched for is in lower case. The
    // part after its last underscore begins the version, so "_6." means major version 6.
    CharLowerA(path);
    return strstr(path, "microsoft.windows.common-controls_6595b64144ccf1df_6.") != nullptr;
}

TEST(BuiltProgram, ItsManifestAsksForCommonControls6AsInvokerVistaTo11AndPerMonitorDpi) {
    ProgramContext program;
    ASSERT_NE(program.context, INVALID_HANDLE_VALUE)
        << "no manifest the system takes, error " << GetLastError();

    EXPECT_EQ(narrow(program.setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware")),
              "true/pm");
    EXPECT_EQ(
        narrow(program.setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness")),
        "PerMonitorV2");

    std::vector<BYTE> level = program.information(RunlevelInformationInActivationContext);
    // An empty answer stops here; without this the copy would read past its end.
    ASSERT_GE(level.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel;
    memcpy(&runLevel, level.data(), sizeof runLevel);
    EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(runLevel.UiAccess, 0u);

    // The element layout differs between systems (later ones add a field), so the identifiers are
    // looked for in the answer's bytes.
    std::vector<BYTE> systems = program.information(CompatibilityInformationInActivationContext);
    ASSERT_GE(systems.size(), sizeof(DWORD));
    DWORD count = 0;
    // The structure begins with its element count, so the first DWORD can be read whatever the
    // layout of the elements.
    memcpy(&count, systems.data(), sizeof count);
    EXPECT_EQ(count, 5u);
    const GUID kSupported[] = {
        {0xe2011457, 0x1546, 0x43c5, {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}},  // Vista
        {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}},  // 7
        {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}},  // 8
        {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}},  // 8.1
        {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}},  // 10 and 11
    };
    for (const GUID& id : kSupported) {
        bool found = false;
        // Tries each byte offset. Adding to at keeps the bound right for an answer shorter than a
        // GUID, where a subtraction from the unsigned size would wrap round.
        for (size_t at = 0; at + sizeof id <= systems.size(); ++at)
            found = found || memcmp(systems.data() + at, &id, sizeof id) == 0;
        EXPECT_TRUE(found) << "system " << std::hex << id.Data1;
    }

    // Under the program's context the common controls library is the one of version 6.
    ULONG_PTR cookie = 0;
    // The context counts for this thread and must be active while the library is loaded, as that
    // is when the side-by-side version is chosen; it is taken off again right after.
    ASSERT_TRUE(ActivateActCtx(program.context, &cookie));
    HMODULE controls = LoadLibraryA("comctl32.dll");
    DeactivateActCtx(0, cookie);
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(isCommonControls6(controls));
    FreeLibrary(controls);
}

std::string versionString(const std::vector<BYTE>& block, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    // 041904E3 is language 0x0419 and code page 0x04E3, which is 1251, the pair the translation
    // table is checked for below.
    std::string path = std::string("\\StringFileInfo\\041904E3\\") + name;
    if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return "(none)";
    return std::string(value);
}

TEST(BuiltProgram, ItsVersionResourceNamesTevranoAndTheBannersVersion) {
    std::string exe = exePath();
    DWORD handle = 0, size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    EXPECT_NE(fixed->dwFileFlags & VS_FF_PRERELEASE, 0u) << "a beta";

    struct {
        WORD language, codePage;
    }* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation->language, 0x0419);
    EXPECT_EQ(translation->codePage, 1251);

    // The banner's first line is the product and its version, its third the copyright.
    std::string banner(kBannerText, kBannerLength);
    std::string firstLine = banner.substr(0, banner.find("\r\n"));
    // The inner find gives the end of line one, the search goes on 2 characters later, and 2 more
    // skip the second break. With one letter to a line the breaks are at 1 and 4, so the third
    // line starts at 6.
    size_t third = banner.find("\r\n", banner.find("\r\n") + 2) + 2;
    EXPECT_EQ(versionString(block, "ProductName"), "Tevrano");
    EXPECT_EQ("Tevrano " + versionString(block, "ProductVersion"), firstLine);
    EXPECT_EQ(versionString(block, "FileVersion"), "1.1.0.0");
    EXPECT_EQ(versionString(block, "FileDescription"), "Tevrano");
    EXPECT_EQ(versionString(block, "OriginalFilename"), "tevrano.exe");
    EXPECT_EQ(versionString(block, "LegalCopyright"),
              banner.substr(third, banner.find("\r\n", third) - third));
}

// Every dialog of the program, opened the way a user opens it, is made of the version 6 controls (this
// executable carries the program's resources, manifest included) and closes through its own button.
using DialogsWithCommonControls6 = MainWindowTest;

// A push button of version 6 tells its ideal size; the older one does not know the message.
bool isButton6(HWND button) {
    SIZE ideal = {};
    return SendMessageA(button, BCM_GETIDEALSIZE, 0, LPARAM(&ideal)) != 0 && ideal.cx > 0;
}

// The checks run once the modal loop has shown the dialog, from a timer of that loop.
struct ShownDialog {
    HWND dialog;
    int closeButton;
    bool shown;
    int waits;
};
// A timer callback without a window has no argument for data of its own, so it finds its state
// through this pointer, set before the dialog opens.
ShownDialog* shownDialog;

void CALLBACK checkWhenShown(HWND, UINT, UINT_PTR timer, DWORD) {
    ShownDialog& d = *shownDialog;
    // At 10 ms a tick this waits about two seconds. After that it goes on with a hidden dialog:
    // shown stays false and fails the test, but the button is still clicked, so the modal loop can
    // end.
    if (!IsWindowVisible(d.dialog) && ++d.waits < 200) return;
    // Stopped before the click, as the timer would otherwise go on after the dialog has closed and
    // use a state that is gone.
    KillTimer(nullptr, timer);
    d.shown = IsWindowVisible(d.dialog) != 0;
    EXPECT_TRUE(isButton6(GetDlgItem(d.dialog, d.closeButton)));
    SendDlgItemMessageA(d.dialog, d.closeButton, BM_CLICK, 0, 0);
}

TEST_F(DialogsWithCommonControls6, EveryModalDialogOpensFromItsCommandAndClosesByItsButton) {
    EXPECT_TRUE(isCommonControls6(GetModuleHandleA("comctl32.dll")));
    const struct {
        const char* caption;
        WPARAM command;
        int closeButton;
    } kDialogs[] = {
        {"About program", CMD_ABOUT, IDC_ABOUT_OK},
        {"Properties", CMD_PROPERTIES, IDCANCEL},
        {"Format selection", CMD_SELECT_FORMAT, IDCANCEL},
    };
    for (const auto& d : kDialogs) {
        SCOPED_TRACE(d.caption);
        ShownDialog state = {nullptr, d.closeButton, false, 0};
        shownDialog = &state;
        withDialog(d.caption, d.command, [&state](HWND dialog) {
            state.dialog = dialog;
            // The callback returns with the dialog still open; a later tick of this timer closes
            // it. With a null window the system chooses the timer's id and hands it to
            // checkWhenShown.
            SetTimer(nullptr, 0, 10, checkWhenShown);
        });
        // state lives in this pass of the loop, so the pointer must not outlast it.
        shownDialog = nullptr;
        EXPECT_TRUE(state.shown);
        EXPECT_FALSE(IsWindow(state.dialog)) << "still open";
    }
}

TEST_F(DialogsWithCommonControls6, ThePanelAndTheFullScreenStripOpenWithThem) {
    EXPECT_TRUE(isButton6(GetDlgItem(appState.panelWindow, IDC_PANEL_AUTOSCROLL)));
    // The same command enters full screen here and leaves it at the end; the strip exists in
    // between.
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN, 0);
    pumpMessages();
    ASSERT_NE(viewHandles.menuStrip, nullptr);
    // A move at height 0, the top edge of the view, brings the strip out.
    SendMessageA(appState.viewWindow, WM_MOUSEMOVE, 0, MAKELPARAM(200, 0));
    EXPECT_TRUE(IsWindowVisible(viewHandles.menuStrip));
    // The strip carries the main menu itself, not a copy of it.
    EXPECT_EQ(GetMenu(viewHandles.menuStrip), appState.mainMenu);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN, 0);
    pumpMessages();
    EXPECT_EQ(viewHandles.menuStrip, nullptr);
}

}  // namespace
