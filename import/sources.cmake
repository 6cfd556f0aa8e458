# Document import: open command, loader and format detection, code pages, markup, entities, RTF,
# plain-text reflow, the office XML readers and Markdown (the containers are import/containers/).
list(APPEND CORE_SOURCES
  import/chapter_lines.cpp
  import/codepages.cpp
  import/contents.cpp
  import/cp1251.cpp
  import/declared_language.cpp
  import/display_conversion.cpp
  import/display_text.cpp
  import/display_vectors.cpp
  import/docx_text.cpp
  import/entities.cpp
  import/format_detection.cpp
  import/headings.cpp
  import/load_document.cpp
  import/loader.cpp
  import/markdown.cpp
  import/markup.cpp
  import/odt_text.cpp
  import/office_text.cpp
  import/output_block.cpp
  import/paragraphs.cpp
  import/reflow.cpp
  import/rtf_codepages.cpp
  import/rtf_fonts.cpp
  import/rtf_reader.cpp
  import/rtf_text.cpp
  import/utf16.cpp
  import/xml_scan.cpp
)
list(APPEND SHELL_SOURCES
  import/contents_win.cpp
  import/document_state_win.cpp
  import/kept_path_win.cpp
  import/open_win.cpp
)
