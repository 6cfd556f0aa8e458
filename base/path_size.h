// The room the program keeps for a path and for a document's name: currentPath, the shown path, the
// command line's argument, the open dialog's file and title, documentName and the names the sibling
// program's settings give all hold 255 characters and a terminator. At the bottom of the layers, for
// the core and the shell alike.
#pragma once

#include <cstdint>

constexpr uint32_t kPathSize = 256;  // 255 characters and a terminator
