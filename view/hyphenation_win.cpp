#include "view/hyphenation_win.h"

ViewHyphenation viewHyphenation;

namespace {
Hyphenator hyphenator = {};
}

LineHyphenation* lineHyphenation(LineHyphenation& scratch) {
    if (!viewHyphenation.on) return nullptr;
    scratch = LineHyphenation();
    scratch.hyphenator = &hyphenator;
    scratch.declared = viewHyphenation.declared;
    return &scratch;
}
