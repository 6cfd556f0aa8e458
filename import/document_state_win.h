// The fields of the document being shown: one instance for the program.
#pragma once

#include "settings/document_types.h"

extern DocumentState documentState;
