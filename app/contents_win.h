// The contents of the document shown: Ctrl+L lists its chapters indented by their levels with the one
// the reading position is in selected; Enter or a double click puts the chapter's first line at the
// top (a jump, so Back returns). After each open the view's chapters are made from the same entries,
// for the chapter's title and the time to its end. User-interface thread.
#pragma once

void contentsCommand();

// The view's chapters (view/reading_note_win.h) from the document's contents and its display text,
// and the position field with the chapter's title.
void makeChapters();
