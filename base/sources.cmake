# The floor under every folder: the shell's process-wide record and the path sizes, sizes on screen and
# their arithmetic, decimal numbers, ASCII letter case and little-endian fields.
list(APPEND CORE_SOURCES
  base/decimal.cpp
  base/scale.cpp
)
list(APPEND SHELL_SOURCES
  base/app_state_win.cpp
  base/system_libraries_win.cpp
)
