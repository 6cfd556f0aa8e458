// Resource numbers shared by the resource script and the code.
#pragma once

#define IDM_MAIN 100
#define IDA_MAIN 300
#define IDI_MAIN 200

// Menu commands: each has its one row in res/commands.inc, the command table.
#define CMD_EXIT 101
#define CMD_OPEN 103
#define CMD_SELECT_FORMAT 104
#define CMD_RECENT_FIRST 110
#define CMD_RECENT_LAST 119
#define CMD_CHANGE_FONT 131
#define CMD_CHANGE_BACKGROUND 132
#define CMD_PROPERTIES 133
#define CMD_AUTOSCROLL 134
#define CMD_SLOWER 135
#define CMD_FASTER 136
#define CMD_FULL_SCREEN 137
#define CMD_INCREASE_FONT 138
#define CMD_DECREASE_FONT 139
#define CMD_HYPHENATION 185
#define CMD_CONTENTS 140
#define CMD_FIND 141
#define CMD_FIND_NEXT 142
#define CMD_FIND_PREVIOUS 143
#define CMD_GO_TO 144
#define CMD_BACK 145
#define CMD_FORWARD 146
#define CMD_ADD_BOOKMARK 147
#define CMD_BOOKMARKS 148
#define CMD_WHERE_AM_I 149
#define CMD_ENCODING_ANSI 161
#define CMD_ENCODING_ASCII 162
#define CMD_ENCODING_KOI8R 163
#define CMD_ENCODING_UTF8 164
#define CMD_REGISTER_TYPES 187
#define CMD_UNREGISTER_TYPES 188
#define CMD_MIRROR 170
#define CMD_UPSIDE_DOWN 171
#define CMD_READING_LINE 172
#define CMD_READING_LINE_HIGHER 173
#define CMD_READING_LINE_LOWER 174
#define CMD_READING_LINE_COLOUR 175
#define CMD_HOLD_WORDS_PER_MINUTE 176
#define CMD_REMOTE_KEYS 177
#define CMD_COUNTDOWN 178
#define CMD_SECOND_VIEW 179
#define CMD_ABOUT 199

// A command's accelerator number is its menu number plus ACCELERATOR_OFFSET; the main window takes it
// for that command when the command has an accelerator (res/commands.inc, the command table).
#define ACCELERATOR_OFFSET 200

// String table: message number n is entry IDS_MESSAGE_BASE + n.
#define IDS_MESSAGE_BASE 631

// Toolbar panel: the autoscroll controller and its (invisible) buttons and fields.
#define IDD_PANEL 510
#define IDC_PANEL_OPEN 101
#define IDC_PANEL_FONT 102
#define IDC_PANEL_BACKGROUND 103
#define IDC_PANEL_SLOWER 104
#define IDC_PANEL_FASTER 105
#define IDC_PANEL_PROPERTIES 106
#define IDC_PANEL_AUTOSCROLL 107
#define IDC_PANEL_SPEED 150
#define IDC_PANEL_RATE 401
#define IDC_PANEL_POSITION 402
// Panel button images: button IDC_PANEL_OPEN + n shows IDB_BUTTON_FIRST + 2n, pressed IDB_BUTTON_FIRST + 2n
// + 1.
#define IDB_BUTTON_FIRST 700
#define IDB_OPEN 700
#define IDB_OPEN_PRESSED 701
#define IDB_FONT 702
#define IDB_FONT_PRESSED 703
#define IDB_BACKGROUND 704
#define IDB_BACKGROUND_PRESSED 705
#define IDB_SLOWER 706
#define IDB_SLOWER_PRESSED 707
#define IDB_FASTER 708
#define IDB_FASTER_PRESSED 709
#define IDB_PROPERTIES 710
#define IDB_PROPERTIES_PRESSED 711
#define IDB_AUTOSCROLL_OFF 720
#define IDB_AUTOSCROLL_ON 721

// About box, and the pointing hand shown over its links.
#define IDD_ABOUT 540
#define IDC_ABOUT_OK 101
#define IDC_ABOUT_BANNER 102
#define IDC_ABOUT_WEB 103
#define IDC_ABOUT_MAIL 104
#define IDC_ABOUT_NOTICE 105
#define IDR_LINK_CURSOR 10

// Properties (the hidden controls carry options the dialog passes through unchanged).
#define IDD_PROPERTIES 560
#define IDC_PROP_SMOOTH 101
#define IDC_PROP_HALFSCREEN 102
#define IDC_PROP_WAVE 103
#define IDC_PROP_LANGUAGE 104
#define IDC_PROP_HOT_BUTTONS 109
#define IDC_PROP_INSTANT_HALF_SHIFT 110
#define IDC_PROP_SMOOTH_NEW_LINE 111
#define IDC_PROP_PLUGINS 112
#define IDC_PROP_SCROLL_TYPE_GROUP 120
#define IDC_PROP_MARGINS_GROUP 121
#define IDC_PROP_AUTO_OPEN_LAST 130
#define IDC_PROP_ESCAPE_MINIMIZES 131
#define IDC_PROP_CLICK_SCROLLING 132
#define IDC_PROP_REPEAT_LAST_LINE 133
#define IDC_PROP_SHOW_TOOLBAR 134
#define IDC_PROP_AUTO_FULL_SCREEN 135
#define IDC_PROP_AUTO_START 136
#define IDC_PROP_MARGIN_TOP 140
#define IDC_PROP_MARGIN_BOTTOM 141
#define IDC_PROP_MARGIN_LEFT 142
#define IDC_PROP_MARGIN_RIGHT 143
#define IDC_PROP_MARGIN_TOP_SPIN 150
#define IDC_PROP_MARGIN_BOTTOM_SPIN 151
#define IDC_PROP_MARGIN_LEFT_SPIN 152
#define IDC_PROP_MARGIN_RIGHT_SPIN 153
#define IDC_PROP_TOP_LABEL 200
#define IDC_PROP_BOTTOM_LABEL 201
#define IDC_PROP_LEFT_LABEL 202
#define IDC_PROP_RIGHT_LABEL 203
#define IDC_PROP_LANGUAGE_LABEL 205

// Full screen: the menu strip and the scroll bar's holder, both without controls.
#define IDD_FULL_SCREEN_STRIP 570

// Format selection: the list position is the DocumentFormat value.
#define IDD_FORMAT 580
#define IDC_FORMAT_LIST 101

// Go to, and the bookmarks.
#define IDD_GO_TO 590
#define IDC_GOTO_TEXT 101
#define IDC_GOTO_LINE 102
#define IDD_BOOKMARKS 591
#define IDC_BOOKMARK_LIST 101
#define IDC_BOOKMARK_NAME 102
#define IDC_BOOKMARK_RENAME 103
#define IDC_BOOKMARK_DELETE 104
#define IDD_CONTENTS 592
#define IDC_CONTENTS_LIST 101
