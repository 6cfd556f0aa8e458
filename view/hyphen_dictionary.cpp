#include "view/hyphen_dictionary.h"

#include <cstdlib>
#include <cstring>

namespace {

// libhyphen reads the file with fgets into buffers of these sizes: the character set's line, then the
// rest in lines of at most kLineSize - 1 bytes (a longer line is read as several).
constexpr int kLineSize = MAX_CHARS;

struct Lines {
    const char* next;
    const char* end;

    // The next line as fgets reads it into a buffer of `size` bytes; false at the end of the text.
    bool read(char* line, int size) {
        if (next == end) return false;
        int n = 0;
        while (n < size - 1 && next != end) {
            char c = *next++;
            line[n++] = c;
            if (c == '\n') break;
        }
        line[n] = '\0';
        return true;
    }
};

// A state while the trie is built: the root is node 0, the state of the empty string.
struct Node {
    uint32_t firstChild;   // 0: none (the root is nobody's child)
    uint32_t nextSibling;  // 0: none
    uint32_t match;        // 1 + the offset of its digits in the level's matches; 0: none
    uint32_t children;
    int32_t fallback;
    char ch;
};

// One level of the dictionary (a file has one or two, NEXTLEVEL between them) as it is read.
struct Level {
    Node* nodes = nullptr;
    uint32_t count = 0, capacity = 0;
    char* matches = nullptr;  // each pattern's digits from its first non-zero one, NUL after each
    uint32_t matchesLength = 0, matchesCapacity = 0;
    char lhmin = 0, rhmin = 0, clhmin = 0, crhmin = 0;
    char nohyphen[kLineSize] = {};  // the NOHYPHEN entries, NUL after each, as libhyphen keeps them
    uint32_t nohyphenBytes = 0;     // 0: no NOHYPHEN line
    int nohyphenl = 0;
    HyphenBuild result = HyphenBuild::kBuilt;

    ~Level() {
        std::free(nodes);
        std::free(matches);
    }
};

bool grow(void*& block, uint32_t& capacity, uint32_t needed, size_t unit) {
    if (needed <= capacity) return true;
    uint32_t larger = capacity ? capacity : 1024;
    while (larger < needed) larger *= 2;
    void* moved = std::realloc(block, size_t(larger) * unit);
    if (!moved) return false;
    block = moved;
    capacity = larger;
    return true;
}

bool addNode(Level& level, char ch) {
    void* nodes = level.nodes;
    if (!grow(nodes, level.capacity, level.count + 1, sizeof(Node))) return false;
    level.nodes = static_cast<Node*>(nodes);
    level.nodes[level.count++] = Node{0, 0, 0, 0, -1, ch};
    return true;
}

uint32_t childOf(const Level& level, uint32_t node, char ch) {
    for (uint32_t c = level.nodes[node].firstChild; c; c = level.nodes[c].nextSibling) {
        if (level.nodes[c].ch == ch) return c;
    }
    return 0;
}

// A pattern line, read as hnj_hyphen_load_line reads it: letters up to the first byte that is a
// space or a control character, a digit before a letter (or at the end) standing for the place there.
void addPattern(Level& level, const char* line) {
    char word[kLineSize];
    char digits[kLineSize + 1];
    int j = 0;
    digits[0] = '0';
    for (int i = 0; static_cast<signed char>(line[i]) > ' ' || static_cast<signed char>(line[i]) < 0; ++i) {
        if (line[i] >= '0' && line[i] <= '9') {
            digits[j] = line[i];
        } else {
            word[j] = line[i];
            digits[++j] = '0';
        }
    }
    digits[j + 1] = '\0';
    uint32_t node = 0;
    for (int i = 0; i < j; ++i) {
        uint32_t child = childOf(level, node, word[i]);
        if (!child) {
            if (!addNode(level, word[i])) {
                level.result = HyphenBuild::kOutOfMemory;
                return;
            }
            child = level.count - 1;
            Node& parent = level.nodes[node];
            level.nodes[child].nextSibling = parent.firstChild;
            parent.firstChild = child;
            ++parent.children;
        }
        node = child;
    }
    const char* match = digits;
    while (*match == '0') ++match;
    auto length = uint32_t(std::strlen(match)) + 1;
    void* matches = level.matches;
    if (!grow(matches, level.matchesCapacity, level.matchesLength + length, 1)) {
        level.result = HyphenBuild::kOutOfMemory;
        return;
    }
    level.matches = static_cast<char*>(matches);
    std::memcpy(level.matches + level.matchesLength, match, length);
    level.nodes[node].match = level.matchesLength + 1;  // a pattern given again: the last one holds
    level.matchesLength += length;
}

// The NOHYPHEN line: its entries after the keyword, separated by commas, the line's last byte (its line
// end) dropped; libhyphen counts the commas of every such line.
void addNohyphen(Level& level, const char* line) {
    const char* entries = line + 8;
    while (*entries == ' ' || *entries == '\t') ++entries;
    size_t length = std::strlen(entries);
    if (length == 0) return;
    std::memcpy(level.nohyphen, entries, length);
    level.nohyphen[length - 1] = '\0';
    level.nohyphenBytes = uint32_t(length);
    for (size_t i = length - 1; i-- > 1;) {
        if (level.nohyphen[i] == ',') {
            ++level.nohyphenl;
            level.nohyphen[i] = '\0';
        }
    }
}

void addLine(Level& level, const char* line) {
    if (std::strncmp(line, "LEFTHYPHENMIN", 13) == 0) {
        level.lhmin = static_cast<char>(std::atoi(line + 13));
    } else if (std::strncmp(line, "RIGHTHYPHENMIN", 14) == 0) {
        level.rhmin = static_cast<char>(std::atoi(line + 14));
    } else if (std::strncmp(line, "COMPOUNDLEFTHYPHENMIN", 21) == 0) {
        level.clhmin = static_cast<char>(std::atoi(line + 21));
    } else if (std::strncmp(line, "COMPOUNDRIGHTHYPHENMIN", 22) == 0) {
        level.crhmin = static_cast<char>(std::atoi(line + 22));
    } else if (std::strncmp(line, "NOHYPHEN", 8) == 0) {
        addNohyphen(level, line);
    } else if (line[0] != '#') {
        if (std::strchr(line, '/')) {
            level.result = HyphenBuild::kNeedsLibhyphen;
            return;
        }
        addPattern(level, line);
    }
}

// Each state's fallback: the state of its longest proper suffix, found breadth first from the root's
// (none) and its children's (the root).
bool findFallbacks(Level& level) {
    auto* queue = static_cast<uint32_t*>(std::malloc(size_t(level.count) * sizeof(uint32_t)));
    if (!queue) return false;
    uint32_t head = 0, tail = 0;
    queue[tail++] = 0;
    while (head < tail) {
        uint32_t node = queue[head++];
        for (uint32_t c = level.nodes[node].firstChild; c; c = level.nodes[c].nextSibling) {
            int32_t fallback = 0;  // the root's, when no suffix state goes on with this letter
            for (int32_t f = level.nodes[node].fallback; f >= 0; f = level.nodes[f].fallback) {
                uint32_t to = childOf(level, uint32_t(f), level.nodes[c].ch);
                if (to) {
                    fallback = int32_t(to);
                    break;
                }
            }
            level.nodes[c].fallback = fallback;
            queue[tail++] = c;
        }
    }
    std::free(queue);
    return true;
}

// A minimum the file gave, else the one libhyphen takes in its place.
char orDefault(char given, char otherwise) { return given ? given : otherwise; }

size_t aligned(size_t bytes) { return (bytes + 15) & ~size_t(15); }

size_t levelBytes(const Level& level) {
    return aligned(sizeof(HyphenDict)) + aligned(level.count * sizeof(HyphenState)) +
           aligned(level.count * sizeof(HyphenTrans)) + aligned(level.matchesLength) +
           aligned(level.nohyphenBytes);
}

// Writes the level as libhyphen's dictionary at `at` (levelBytes(level) bytes).
HyphenDict* emit(const Level& level, char* at, const char* cset) {
    auto* dictionary = reinterpret_cast<HyphenDict*>(at);
    std::memset(dictionary, 0, sizeof(HyphenDict));
    at += aligned(sizeof(HyphenDict));
    auto* states = reinterpret_cast<HyphenState*>(at);
    at += aligned(level.count * sizeof(HyphenState));
    auto* transitions = reinterpret_cast<HyphenTrans*>(at);
    at += aligned(level.count * sizeof(HyphenTrans));
    char* matches = at;
    if (level.matchesLength) std::memcpy(matches, level.matches, level.matchesLength);
    at += aligned(level.matchesLength);
    if (level.nohyphenBytes) {
        std::memcpy(at, level.nohyphen, level.nohyphenBytes);
        dictionary->nohyphen = at;
    }
    dictionary->nohyphenl = level.nohyphenl;
    dictionary->lhmin = level.lhmin;
    dictionary->rhmin = level.rhmin;
    dictionary->clhmin = level.clhmin;
    dictionary->crhmin = level.crhmin;
    dictionary->num_states = int(level.count);
    std::memcpy(dictionary->cset, cset, MAX_NAME);
    dictionary->utf8 = std::strcmp(cset, "UTF-8") == 0;
    dictionary->states = states;
    uint32_t used = 0;
    for (uint32_t i = 0; i < level.count; ++i) {
        const Node& node = level.nodes[i];
        HyphenState& state = states[i];
        state.match = node.match ? matches + node.match - 1 : nullptr;
        state.repl = nullptr;
        state.replindex = 0;
        state.replcut = 0;
        state.fallback_state = node.fallback;
        state.num_trans = int(node.children);
        state.trans = node.children ? transitions + used : nullptr;
        for (uint32_t c = node.firstChild; c; c = level.nodes[c].nextSibling) {
            transitions[used].ch = level.nodes[c].ch;
            transitions[used++].new_state = int(c);
        }
    }
    return dictionary;
}

}  // namespace

HyphenDict* buildHyphenDictionary(const char* text, uint32_t length, HyphenBuild& result) {
    Lines lines{text, text + length};
    char cset[MAX_NAME] = {};
    if (lines.read(cset, MAX_NAME)) {
        for (char& c : cset) {
            if (c == '\r' || c == '\n') c = '\0';
        }
    }
    bool utf8 = std::strcmp(cset, "UTF-8") == 0;
    Level levels[2];
    char line[kLineSize];
    bool nextLevel = false;
    for (int k = 0; k < 2; ++k) {
        if (!addNode(levels[k], 0)) {
            result = HyphenBuild::kOutOfMemory;
            return nullptr;
        }
    }
    while (lines.read(line, kLineSize)) {
        if (std::strncmp(line, "NEXTLEVEL", 9) == 0) {
            nextLevel = true;
            break;
        }
        if (line[0] != '%') addLine(levels[0], line);
    }
    if (nextLevel) {
        while (lines.read(line, kLineSize) && std::strncmp(line, "NEXTLEVEL", 9) != 0) {
            if (line[0] != '%') addLine(levels[1], line);
        }
    } else {
        // libhyphen's first level when the file has one level only: words break at hyphens and
        // apostrophes, which are not hyphenated around.
        addLine(levels[1], utf8 ? "NOHYPHEN ',\xe2\x80\x93,\xe2\x80\x99,-\n" : "NOHYPHEN ',-\n");
        addLine(levels[1], "1-1\n");
        addLine(levels[1], "1'1\n");
        if (utf8) {
            addLine(levels[1], "1\xe2\x80\x93"
                               "1\n");
            addLine(levels[1], "1\xe2\x80\x99"
                               "1\n");
        }
    }
    for (Level& level : levels) {
        if (level.result == HyphenBuild::kBuilt && !findFallbacks(level))
            level.result = HyphenBuild::kOutOfMemory;
        if (level.result != HyphenBuild::kBuilt) {
            result = level.result;
            return nullptr;
        }
    }
    // The dictionary handed out comes first in the block: the first level when the file names a second
    // one, else the default first level, with the file's patterns as its next.
    Level& first = nextLevel ? levels[0] : levels[1];
    Level& second = nextLevel ? levels[1] : levels[0];
    size_t firstBytes = levelBytes(first);
    auto* block = static_cast<char*>(std::malloc(firstBytes + levelBytes(second)));
    if (!block) {
        result = HyphenBuild::kOutOfMemory;
        return nullptr;
    }
    HyphenDict* dictionary = emit(first, block, cset);
    HyphenDict* next = emit(second, block + firstBytes, cset);
    dictionary->nextlevel = next;
    if (!nextLevel) {
        dictionary->lhmin = next->lhmin;
        dictionary->rhmin = next->rhmin;
        dictionary->clhmin = orDefault(next->clhmin, orDefault(next->lhmin, 3));
        dictionary->crhmin = orDefault(next->crhmin, orDefault(next->rhmin, 3));
    }
    result = HyphenBuild::kBuilt;
    return dictionary;
}

void releaseHyphenDictionary(HyphenDict* dictionary) { std::free(dictionary); }
