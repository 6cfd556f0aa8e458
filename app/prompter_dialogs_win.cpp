/*
 * Hands chooseColour a copy of the current colour and applies it only on true.
 */
#include "app/prompter_dialogs_win.h"

#include "app/font_dialogs_win.h"
#include "view/prompter_commands_win.h"
#include "view/view_records_win.h"

void chooseReadingLineColour() {
    uint32_t colour = viewState.prompter.readingLineColour;
    if (chooseColour(colour, true)) setReadingLineColour(colour);
}
