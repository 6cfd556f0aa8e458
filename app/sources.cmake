# Application shell: entry, main window procedure, commands, open requests, message boxes, the title,
# the menu marks and the recent-files menu.
list(APPEND CORE_SOURCES
  app/command_line.cpp
  app/message_text.cpp
)
list(APPEND SHELL_SOURCES
  app/messages_win.cpp
  app/ctl3d_win.cpp
  app/recent_menu_win.cpp
  app/title_menu_win.cpp
  app/about_win.cpp
  app/font_dialogs_win.cpp
  app/open_dialogs_win.cpp
  app/properties_win.cpp
  app/open_document_win.cpp
  app/single_instance_win.cpp
  app/file_types_win.cpp
  app/startup_win.cpp
  app/commands_win.cpp
  app/main_window_win.cpp
  app/keys_win.cpp
  app/prompter_dialogs_win.cpp
  app/navigation_win.cpp
  app/find_win.cpp
  app/main_record_win.cpp
  app/bookmarks_win.cpp
  app/contents_win.cpp
)
