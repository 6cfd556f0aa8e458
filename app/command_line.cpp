#include "app/command_line.h"

#include <cstring>

namespace {

// Appends up to the room left in out (one byte always kept for the terminator).
void appendBounded(char* out, uint32_t& used, const char* from, size_t length) {
    while (length-- && used < kPathSize - 1) out[used++] = *from++;
    out[used] = 0;
}

}  // namespace

bool parseCommandLine(const char* commandLine, const char* programPath, const char* programDir,
                      char currentPath[kPathSize]) {
    size_t total = strlen(commandLine);
    size_t skip = strlen(programPath) + (commandLine[0] == '"' ? 2 : 0);
    if (total <= skip) return false;
    const char* argument = commandLine + skip;
    while (*argument == ' ') ++argument;
    if (!*argument) return false;

    size_t length = strlen(argument);
    if (*argument == '"') {
        ++argument;
        const char* close = strchr(argument, '"');
        length = close ? size_t(close - argument) : strlen(argument);
    }
    bool complete = false;
    for (size_t i = 0; i < length && !complete; ++i)
        complete = argument[i] == ':' || (argument[i] == '\\' && i + 1 < length && argument[i + 1] == '\\');
    // At most 255 characters of the argument are taken, and the whole path stays within currentPath.
    if (length > kPathSize - 1) length = kPathSize - 1;

    uint32_t used = 0;
    currentPath[0] = 0;
    if (!complete) {
        appendBounded(currentPath, used, programDir, strlen(programDir));
        appendBounded(currentPath, used, "\\", 1);
    }
    appendBounded(currentPath, used, argument, length);
    return true;
}
