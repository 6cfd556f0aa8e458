// What the main window's frame shows of the document on screen: its title. The routines here are the
// only ones that set it (the menu's check marks are app/commands_win's).
// User-interface thread.
#pragma once

// Makes "Tevrano - name" the main window's title, in UTF-16 so that any file name shows as it is.
void setMainTitle(const wchar_t* name);

// The title of a shown document: the file as the user named it (for a path kept in its short form,
// the long name).
void setDocumentTitle(const char* path);
