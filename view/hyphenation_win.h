// The view's hyphenation: the program's one Hyphenator, whether the lines are hyphenated
// (Options::hyphenation, which the shell hands down) and the language the shown document declares.
// The line breaking and the painter read them on the user-interface thread; the patterns stay loaded
// until the program ends.
#pragma once

#include "view/hyphen_break.h"

struct ViewHyphenation {
    bool on = false;
    HyphenLanguage declared = kNoHyphenation;
};
extern ViewHyphenation viewHyphenation;

// What breakLines needs for the current settings: null when hyphenation is off. `scratch` holds it.
LineHyphenation* lineHyphenation(LineHyphenation& scratch);

// Releases the loaded patterns (at the program's end).
void releaseViewHyphenation();
