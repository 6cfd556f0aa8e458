#include "app/command_line.h"

#include <cstddef>

namespace {

template <typename Char> size_t textLength(const Char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Appends up to the room left in out (one character always kept for the terminator).
template <typename Char>
void appendBounded(Char* out, uint32_t size, uint32_t& used, const Char* from, size_t length) {
    while (length-- && used < size - 1) out[used++] = *from++;
    out[used] = 0;
}

// The path as it would be: the program folder and a backslash before a relative argument.
template <typename Char>
void writePath(Char* out, uint32_t size, bool complete, const Char* programDir, const Char* argument,
               size_t length) {
    static const Char backslash[] = {'\\', 0};
    uint32_t used = 0;
    out[0] = 0;
    if (!complete) {
        appendBounded(out, size, used, programDir, textLength(programDir));
        appendBounded(out, size, used, backslash, 1);
    }
    appendBounded(out, size, used, argument, length);
}

template <typename Char> bool isBlank(Char c) { return c == ' ' || c == '\t'; }

template <typename Char> Char foldAscii(Char c) { return c >= 'A' && c <= 'Z' ? Char(c - 'A' + 'a') : c; }

// Whether the line opens with the program's full path, letter case ignored as the file system does,
// followed by a blank or the end: a path with blanks written without quotes still counts as one name.
template <typename Char> bool opensWithProgramPath(const Char* line, const Char* programPath, size_t length) {
    if (length == 0) return false;
    for (size_t i = 0; i < length; ++i)
        if (!line[i] || foldAscii(line[i]) != foldAscii(programPath[i])) return false;
    return !line[length] || isBlank(line[length]);
}

// The length of the line's first token, the program's name, as the system splits a command line
// (CommandLineToArgvW): in double quotes it runs to the next quote, which it includes; otherwise to
// the first blank. The name is however the user or the shell wrote it ("tevrano", "tevrano.exe", a
// relative or full path), so nothing of it is compared with the program's own path, except that a
// line opening with that path unquoted skips it whole, blanks included.
template <typename Char> size_t programNameLength(const Char* line, const Char* programPath) {
    size_t n = 0;
    if (line[0] == '"') {
        for (n = 1; line[n] && line[n] != '"';) ++n;
        return line[n] ? n + 1 : n;
    }
    size_t own = textLength(programPath);
    if (opensWithProgramPath(line, programPath, own)) return own;
    while (line[n] && !isBlank(line[n])) ++n;
    return n;
}

}  // namespace

template <typename Char>
CommandLinePath parseCommandLine(const Char* commandLine, const Char* programPath, const Char* programDir,
                                 Char currentPath[kPathSize], Char* refused, uint32_t refusedSize) {
    const Char* argument = commandLine + programNameLength(commandLine, programPath);
    while (isBlank(*argument)) ++argument;
    if (!*argument) return kNoPath;

    size_t length = textLength(argument);
    if (*argument == '"') {
        ++argument;
        length = 0;
        while (argument[length] && argument[length] != '"') ++length;
    }
    bool complete = false;
    for (size_t i = 0; i < length && !complete; ++i)
        complete = argument[i] == ':' || (argument[i] == '\\' && i + 1 < length && argument[i + 1] == '\\');

    // A program folder the program cannot name (empty) has no room for any relative path either.
    if (!complete && !programDir[0]) {
        if (refused && refusedSize) writePath(refused, refusedSize, true, programDir, argument, length);
        return kPathTooLong;
    }
    size_t whole = complete ? length : textLength(programDir) + 1 + length;
    if (whole > kPathSize - 1) {
        if (refused && refusedSize) writePath(refused, refusedSize, complete, programDir, argument, length);
        return kPathTooLong;
    }
    writePath(currentPath, kPathSize, complete, programDir, argument, length);
    return kPathTaken;
}

// The template's body is in this source file, so both character types are instantiated here for
// callers elsewhere to link.
template CommandLinePath parseCommandLine<char>(const char*, const char*, const char*, char[kPathSize], char*,
                                                uint32_t);
template CommandLinePath parseCommandLine<wchar_t>(const wchar_t*, const wchar_t*, const wchar_t*,
                                                   wchar_t[kPathSize], wchar_t*, uint32_t);
