/* Read ahead of libhyphen's own sources when the build compiles them (cmake/hyphen.cmake), and by
   view/hyphenation.cpp ahead of libhyphen's header. Its routines get names of the program's own, so that
   Debian's libhyphen can be linked beside them as the host tests' reference; and the one call through which
   it reads a pattern file, fgets, reads the program's patterns from memory instead (view/hyphenation.cpp),
   the FILE being a HyphenPatternReader. The loader by file name, hnj_hyphen_load, is never called. */
#ifndef TEVRANO_HYPHEN_BUILD_H
#define TEVRANO_HYPHEN_BUILD_H

#include <stdio.h>

#define hnj_hyphen_load tevrano_hnj_hyphen_load
#define hnj_hyphen_load_file tevrano_hnj_hyphen_load_file
#define hnj_hyphen_free tevrano_hnj_hyphen_free
#define hnj_hyphen_hyphenate tevrano_hnj_hyphen_hyphenate
#define hnj_hyphen_hyphenate2 tevrano_hnj_hyphen_hyphenate2
#define hnj_hyphen_hyphenate3 tevrano_hnj_hyphen_hyphenate3
#define hnj_hyphen_hyph_ tevrano_hnj_hyphen_hyph_
#define hnj_hyphen_hyphword tevrano_hnj_hyphen_hyphword
#define hnj_hyphen_lhmin tevrano_hnj_hyphen_lhmin
#define hnj_hyphen_load_line tevrano_hnj_hyphen_load_line
#define hnj_hyphen_norm tevrano_hnj_hyphen_norm
#define hnj_hyphen_rhmin tevrano_hnj_hyphen_rhmin
#define hnj_hyphen_strnlen tevrano_hnj_hyphen_strnlen
#define hnj_ligature tevrano_hnj_ligature
#define hnj_strchomp tevrano_hnj_strchomp
#define hnj_malloc tevrano_hnj_malloc
#define hnj_realloc tevrano_hnj_realloc
#define hnj_free tevrano_hnj_free

#ifdef TEVRANO_HYPHEN_SOURCE
#define fgets tevranoReadPatternLine
#endif

/* What the FILE of libhyphen's loader is in the program: the pattern file's text in memory, read from
   `next` on. */
struct HyphenPatternReader {
    const char* next;
    const char* end;
};

#ifdef __cplusplus
extern "C" {
#endif
char* tevranoReadPatternLine(char* line, int size, FILE* reader);
#ifdef __cplusplus
}
#endif

#endif
