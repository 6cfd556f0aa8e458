// The properties dialog (IDD_PROPERTIES): margins, the automatic options and the scroll mode. It keeps
// nothing between uses: it is filled from viewState and options when it opens, and OK writes them back at
// once (the next save pass takes them to the settings file); Cancel changes nothing.
#pragma once

#include <cstdint>

// The Properties command, its accelerator and the panel's properties button. Keeps one speed step per scroll
// mode around the dialog: a change of mode brings back the step last used in the new mode.
void propertiesCommand();

// Margins in the dialog are never below 0, so that no margin it confirms can wrap the unsigned sums
// of the fitting (-100 pasted into a box once became -2147482967, and the text vanished for good).
//
// A margin as its edit box shows it: decimal, 0 for a side margin that the size handler's fitting
// drove below 0. out needs 12 bytes.
void marginToText(int32_t margin, char* out);

// An edit box's text back as a margin: at most 9 digits (the box takes digits only; other bytes are
// ignored); a text that begins with a minus sign, which only a paste can bring, gives 0.
int32_t marginFromText(const char* text);

// After the fitting: a side margin below 0 becomes 0 and the other side gives up what it was short,
// so that the text keeps the width the fitting gave it as far as both margins allow; when both
// together are below 0, both become 0.
void holdSidesAtZero(int32_t& left, int32_t& right);
