// The properties dialog (560): margins, the automatic options and the scroll mode. It keeps nothing
// between uses: it is filled from viewState and options when it opens, and OK writes them back at
// once (the next save pass takes them to the settings file); Cancel changes nothing.
#pragma once

#include <cstdint>

// Command 133 / 333 and the panel's properties button. Keeps one speed step per scroll mode around
// the dialog: a change of mode brings back the step last used in the new mode.
void propertiesCommand();

// A margin as its edit box shows it: signed decimal, so that a side margin the fitting drove below 0
// reads "-6" rather than ten unsigned digits. out needs 12 bytes.
void marginToText(int32_t margin, char* out);

// An edit box's text back as a margin: at most 9 digits (the box takes digits only), after an
// optional leading minus sign that the dialog itself may have written; other bytes are ignored.
int32_t marginFromText(const char* text);
