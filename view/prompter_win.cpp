/*
 * Defines the shared prompter records, which start from their types' default values.
 */
#include "view/prompter_win.h"

PrompterOptions prompterOptions;
PrompterRun prompterRun;
