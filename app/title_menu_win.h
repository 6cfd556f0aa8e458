// What the main window's frame shows of the document on screen: the title, and the check marks of
// the menu (the encoding in force, full screen). The routines here are the only ones that set them.
// User-interface thread.
#pragma once

// Makes "Tevrano - name" the main window's title, in UTF-16 so that any file name shows as it is.
void setMainTitle(const wchar_t* name);

// The title of a shown document: the file as the user named it (for a path kept in its short form,
// the long name).
void setDocumentTitle(const char* path);

// Puts the check marks on the Encoding menu's item of the shown document's encoding (ANSI before any
// document named one) and on Full screen while the window is in full screen.
void updateMenuMarks();
