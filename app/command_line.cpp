#include "app/command_line.h"

#include <cstddef>

namespace {

template <typename Char>
size_t textLength(const Char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Appends up to the room left in out (one character always kept for the terminator).
template <typename Char>
void appendBounded(Char* out, uint32_t& used, const Char* from, size_t length) {
    while (length-- && used < kPathSize - 1) out[used++] = *from++;
    out[used] = 0;
}

}  // namespace

template <typename Char>
bool parseCommandLine(const Char* commandLine, const Char* programPath, const Char* programDir,
                      Char currentPath[kPathSize]) {
    size_t total = textLength(commandLine);
    size_t skip = textLength(programPath) + (commandLine[0] == '"' ? 2 : 0);
    if (total <= skip) return false;
    const Char* argument = commandLine + skip;
    while (*argument == ' ') ++argument;
    if (!*argument) return false;

    size_t length = textLength(argument);
    if (*argument == '"') {
        ++argument;
        length = 0;
        while (argument[length] && argument[length] != '"') ++length;
    }
    bool complete = false;
    for (size_t i = 0; i < length && !complete; ++i)
        complete = argument[i] == ':' || (argument[i] == '\\' && i + 1 < length && argument[i + 1] == '\\');
    // At most 255 characters of the argument are taken, and the whole path stays within currentPath.
    if (length > kPathSize - 1) length = kPathSize - 1;

    uint32_t used = 0;
    currentPath[0] = 0;
    if (!complete) {
        static const Char backslash[] = {'\\', 0};
        appendBounded(currentPath, used, programDir, textLength(programDir));
        appendBounded(currentPath, used, backslash, 1);
    }
    appendBounded(currentPath, used, argument, length);
    return true;
}

template bool parseCommandLine<char>(const char*, const char*, const char*, char[kPathSize]);
template bool parseCommandLine<wchar_t>(const wchar_t*, const wchar_t*, const wchar_t*, wchar_t[kPathSize]);
