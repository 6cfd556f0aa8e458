# libhyphen, Liang's hyphenation by patterns, built into the core from Debian's source package: the
# configure step fetches it with `apt-get source` into this build tree (scripts/setup adds the deb-src
# entries), so its source never enters the repository. Both trees build the same source: the Win32
# program because Debian ships no MinGW build of it, the host so that the tests run the very code the
# program runs. view/hyphen_build.h renames its routines (the host tests link Debian's own libhyphen
# beside it, as the reference) and turns its pattern reads to memory.
#
# The patterns come from Debian's hyphen-* packages at build time: tools/make_patterns.py compresses
# them with zlib into a source file of the build tree, in the order of HyphenLanguage. The Russian and
# Ukrainian files are TeX's patterns as they stand, which libhyphen's matcher reads only in part (at each
# letter it takes the longest pattern ending there alone): the script writes them in libhyphen's form
# first (--tex-form).
set(HYPHEN_FETCH_DIR ${CMAKE_BINARY_DIR}/_deps/hyphen)
file(GLOB HYPHEN_SOURCE_DIR LIST_DIRECTORIES true ${HYPHEN_FETCH_DIR}/hyphen-*/hyphen.c)
if(NOT HYPHEN_SOURCE_DIR)
  file(REMOVE_RECURSE ${HYPHEN_FETCH_DIR})
  file(MAKE_DIRECTORY ${HYPHEN_FETCH_DIR})
  message(STATUS "Fetching libhyphen's source package into ${HYPHEN_FETCH_DIR}")
  execute_process(COMMAND apt-get source -qq hyphen
    WORKING_DIRECTORY ${HYPHEN_FETCH_DIR} RESULT_VARIABLE hyphen_fetch OUTPUT_QUIET ERROR_VARIABLE hyphen_log)
  file(GLOB HYPHEN_SOURCE_DIR LIST_DIRECTORIES true ${HYPHEN_FETCH_DIR}/hyphen-*/hyphen.c)
  if(NOT hyphen_fetch EQUAL 0 OR NOT HYPHEN_SOURCE_DIR)
    message(FATAL_ERROR "apt-get source hyphen failed (scripts/setup adds the deb-src entries):\n${hyphen_log}")
  endif()
endif()
get_filename_component(HYPHEN_SOURCE_DIR ${HYPHEN_SOURCE_DIR} DIRECTORY)

# With frame pointers, so that the sanitizers' leak reports of every build see which of its routines
# allocated (tests/host/lsan_suppressions.txt names the loader's own leak).
add_library(tevrano_hyphen STATIC ${HYPHEN_SOURCE_DIR}/hyphen.c ${HYPHEN_SOURCE_DIR}/hnjalloc.c)
target_include_directories(tevrano_hyphen SYSTEM PUBLIC ${HYPHEN_SOURCE_DIR})
target_compile_options(tevrano_hyphen PRIVATE -w -fno-omit-frame-pointer -include ${CMAKE_CURRENT_SOURCE_DIR}/view/hyphen_build.h)
target_compile_definitions(tevrano_hyphen PRIVATE TEVRANO_HYPHEN_SOURCE)

set(HYPHEN_PATTERN_FILES
  /usr/share/hyphen/hyph_ru_RU.dic
  /usr/share/hyphen/hyph_uk_UA.dic
  /usr/share/hyphen/hyph_en_US.dic
  /usr/share/hyphen/hyph_de_DE.dic
  /usr/share/hyphen/hyph_fr.dic)
foreach(f ${HYPHEN_PATTERN_FILES})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: scripts/setup installs Debian's hyphen-* packages")
  endif()
endforeach()
set(HYPHEN_PATTERNS_SOURCE ${CMAKE_BINARY_DIR}/generated/hyphen_patterns.cpp)
add_custom_command(OUTPUT ${HYPHEN_PATTERNS_SOURCE}
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/tools/make_patterns.py ${HYPHEN_PATTERNS_SOURCE}
    --tex-form /usr/share/hyphen/hyph_ru_RU.dic --tex-form /usr/share/hyphen/hyph_uk_UA.dic
    /usr/share/hyphen/hyph_en_US.dic /usr/share/hyphen/hyph_de_DE.dic /usr/share/hyphen/hyph_fr.dic
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/make_patterns.py ${HYPHEN_PATTERN_FILES}
  COMMENT "Compressing the hyphenation patterns"
  VERBATIM)
