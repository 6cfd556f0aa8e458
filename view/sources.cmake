# Reading view: records, line breaker, painter and justification, autoscroll, panel, font and layout,
# full screen, manual scrolling.
list(APPEND CORE_SOURCES
  view/line_table.cpp
  view/line_breaker.cpp
  view/hyphenation.cpp
  view/hyphen_places.cpp
  view/hyphen_break.cpp
  view/unit_rules.cpp
  view/font_cmap.cpp
  view/justify.cpp
  view/layout.cpp
  view/autoscroll.cpp
  view/scrolling.cpp
  view/contrast.cpp
  view/words_per_minute.cpp
  view/prompter.cpp
  view/text_search.cpp
  view/chapters.cpp
  view/navigation.cpp
)
list(APPEND SHELL_SOURCES
  view/view_records_win.cpp
  view/view_handles_win.cpp
  view/busy_win.cpp
  view/window_colours_win.cpp
  view/taskbar_win.cpp
  view/document_text_win.cpp
  view/view_window_win.cpp
  view/char_widths_win.cpp
  view/text_out_win.cpp
  view/mirror_win.cpp
  view/prompter_paint_win.cpp
  view/painter_win.cpp
  view/font_layout_win.cpp
  view/position_win.cpp
  view/autoscroll_win.cpp
  view/panel_win.cpp
  view/scrolling_win.cpp
  view/fullscreen_win.cpp
  view/hyphenation_win.cpp
  view/reading_note_win.cpp
  view/match_mark_win.cpp
  view/speed_indicator_win.cpp
  view/prompter_commands_win.cpp
  view/dpi_win.cpp
  view/prompter_win.cpp
)
