// The fields of the document being shown: one instance for the program.
#pragma once

#include "import/document_types.h"

extern DocumentState documentState;
