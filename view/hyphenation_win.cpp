/*
 * Points the caller's scratch at the view's one Hyphenator, so patterns loaded for one call serve
 * later ones.
 */
#include "view/hyphenation_win.h"

LineHyphenation* lineHyphenation(LineHyphenation& scratch) {
    ViewHyphenation& hyphenation = viewHandles.hyphenation;
    if (!hyphenation.on) return nullptr;
    scratch = LineHyphenation();
    scratch.hyphenator = &hyphenation.hyphenator;
    scratch.declared = hyphenation.declared;
    return &scratch;
}
