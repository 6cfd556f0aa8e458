// The 3-D controls library, loaded at run time (there is no import library for it): the program
// registers with it at start-up and unregisters at shutdown, and goes on without it where it is missing.
#pragma once

// Loads the library once and registers the program, its dialogs' controls subclassed.
void registerCtl3d();

// Unregisters from the library (shutdown).
void releaseCtl3d();
