// Composing a message box text: the bytes 0x01 'f' in a template stand for the current document's path.
#pragma once

// Returns a malloc'd, zero-terminated text (the caller frees it) with every marker replaced by path,
// sized for the template and every inserted path whatever their lengths; null when out of memory.
char* composeMessage(const char* messageTemplate, const char* path);
