# Settings: settings file engine, keys and passes, the recent-files list, the sibling program's settings.
list(APPEND CORE_SOURCES
  settings/section_index.cpp
  settings/setting_numbers.cpp
  settings/settings_file.cpp
  settings/letter_case_1251.cpp
  settings/memory_file.cpp
  settings/recent_files.cpp
  settings/document_records.cpp
  settings/bookmarks.cpp
  settings/settings_keys.cpp
  settings/sibling_import.cpp
)
list(APPEND SHELL_SOURCES
  settings/disk_file_win.cpp
  settings/settings_win.cpp
)
