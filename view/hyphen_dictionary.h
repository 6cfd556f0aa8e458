// libhyphen's dictionary made from a pattern file in memory: the same states, transitions, fallbacks
// and matches as libhyphen's own loader makes of the file (hnj_hyphen_load_file), so that libhyphen's
// hyphenation over it gives every word the same points. libhyphen's loader finds each state's
// fallback by looking up the state's suffixes one by one in a hash table of a fixed 31,627 chains,
// which for the German patterns (290,000 states) takes about a second; here the patterns go into a
// trie whose fallbacks are found breadth first, in one pass, and the dictionary is one block of memory.
// A line that begins with '#' is a comment (libhyphen reads it as a pattern of '#' and more, which no
// word of letters can reach). Patterns that change a word's letters (a '/' in the line) are not built
// here: such a file is left to libhyphen's own loader.
#pragma once

#include <cstdint>

// clang-format off
#include "view/hyphen_build.h"
#include <hyphen.h>
// clang-format on

enum class HyphenBuild : uint8_t { kBuilt, kNeedsLibhyphen, kOutOfMemory };

// The dictionary of the pattern file text[0, length), or nullptr with the reason. The caller releases
// it with releaseHyphenDictionary (never hnj_hyphen_free: its parts are not allocated one by one).
HyphenDict* buildHyphenDictionary(const char* text, uint32_t length, HyphenBuild& result);

void releaseHyphenDictionary(HyphenDict* dictionary);
