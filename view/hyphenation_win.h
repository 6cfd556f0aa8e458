// The view's hyphenation (viewHandles.hyphenation): the program's one Hyphenator, whether the lines are
// hyphenated (Options::hyphenation, which the shell hands down) and the language the shown document
// declares.
// The line breaking and the painter read them on the user-interface thread; each language's patterns
// are loaded when a paragraph first needs them and stay for the rest of the process.
#pragma once

#include "view/hyphen_break.h"
#include "view/view_handles_win.h"

// What breakLines needs for the current settings: null when hyphenation is off. `scratch` holds it.
LineHyphenation* lineHyphenation(LineHyphenation& scratch);
