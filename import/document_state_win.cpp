/*
 * Gives the shared document state its storage, which lasts until the program exits.
 */
#include "import/document_state_win.h"

DocumentState documentState;
