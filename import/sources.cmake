# Document import: open command, loader and format detection, code pages, markup, entities, RTF,
# plain-text reflow.
list(APPEND CORE_SOURCES
  import/cp1251.cpp
)
list(APPEND SHELL_SOURCES
)
