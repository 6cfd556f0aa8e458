/*
 * Composes the text in two passes: one counts the markers to size the buffer, the other copies
 * template pieces and paths into it. Both must recognise markers alike, or the copy would overrun.
 */
#include "app/message_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
constexpr char kMarker0 = 0x01, kMarker1 = 'f';
}

char* composeMessage(const char* messageTemplate, const char* path) {
    size_t templateLength = strlen(messageTemplate), pathLength = strlen(path), markers = 0;
    for (const char* p = messageTemplate; *p; ++p)
        if (p[0] == kMarker0 && p[1] == kMarker1) ++markers, ++p;

    // Each marker gives up its two bytes for the path.
    if (pathLength > 2 && markers > (SIZE_MAX - templateLength - 1) / (pathLength - 2)) return nullptr;
    // A 10-byte template with one marker and a 12-byte path takes 10 + 1 + 10 = 21 bytes. Paths
    // under two bytes simply leave room unused.
    size_t size = templateLength + 1 + markers * (pathLength > 2 ? pathLength - 2 : 0);
    char* out = static_cast<char*>(malloc(size));
    if (!out) return nullptr;

    char* o = out;
    const char* piece = messageTemplate;
    for (const char* p = messageTemplate; *p;) {
        if (p[0] == kMarker0 && p[1] == kMarker1) {
            memcpy(o, piece, size_t(p - piece));
            o += p - piece;
            memcpy(o, path, pathLength);
            o += pathLength;
            p += 2;
            piece = p;
        } else {
            ++p;
        }
    }
    // Copies what follows the last marker, with the terminator.
    strcpy(o, piece);
    return out;
}
