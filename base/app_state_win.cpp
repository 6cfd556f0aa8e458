/*
 * Holds the shell's one shared record and its fixed names.
 */
#include "base/app_state_win.h"

AppState appState;

const char kMainClassName[] = "VELKORACLASS";
const char kProductName[] = "Tevrano";
const char kMessageCaption[] = "Message from Tevrano";
