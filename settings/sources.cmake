# Settings: settings file engine, keys and passes, the sibling program's settings, properties and about.
list(APPEND CORE_SOURCES
)
list(APPEND SHELL_SOURCES
)
