# The containers in front of the loader: zip archives, gzip files, EPUB books with their spine reader
# and contents, office documents and FB3 books, and the archive that chooses among them.
list(APPEND CORE_SOURCES
  import/containers/archive.cpp
  import/containers/book_contents.cpp
  import/containers/book_xml.cpp
  import/containers/epub.cpp
  import/containers/gzip.cpp
  import/containers/office.cpp
  import/containers/read_ahead.cpp
  import/containers/spine_reader.cpp
  import/containers/zip.cpp
)
