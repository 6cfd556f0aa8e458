// Resource numbers shared by the resource script and the code.
#pragma once

#define IDM_MAIN 100
#define IDA_MAIN 300
#define IDI_MAIN 200

// Menu commands; an accelerator command is the menu command plus kAcceleratorOffset.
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
#define CMD_ENCODING_ANSI 161
#define CMD_ENCODING_ASCII 162
#define CMD_ENCODING_KOI8R 163
#define CMD_ENCODING_UTF8 164
#define CMD_ABOUT 199

#define ACC_OPEN 303
#define ACC_SELECT_FORMAT 304
#define ACC_CHANGE_FONT 331
#define ACC_PROPERTIES 333
#define ACC_FULL_SCREEN 337
#define ACC_INCREASE_FONT 338
#define ACC_DECREASE_FONT 339
#define ACC_ENCODING_ANSI 361
#define ACC_ENCODING_ASCII 362
#define ACC_ENCODING_KOI8R 363
#define ACC_ENCODING_UTF8 364

// String table: message number n is entry IDS_MESSAGE_BASE + n.
#define IDS_MESSAGE_BASE 631
