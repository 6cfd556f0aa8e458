// Documents compressed with gzip (.txt.gz, .fb2.gz, .html.gz): the file inflated whole by zlib, its
// CRC-32 and length checked by zlib at each member's end, with the limit of a zip member: no more
// than kMaxMemberSize bytes come out, whatever the file claims. Members one after another are read
// as one text, as gunzip reads them. The text is a malloc'd block the caller releases with free.
#pragma once

#include <cstdint>

#include "import/containers/zip.h"
#include "import/loader.h"

// True when the file starts with gzip's magic bytes 1F 8B and the deflate method 8.
bool startsWithGzip(const DocumentFile& file);

// The inflated bytes (at least one byte of block); ZipDamaged for a broken or cut-off stream,
// ZipTooLarge beyond the limit, ZipNoMemory.
ZipStatus inflateGzip(const DocumentFile& file, uint32_t limit, uint8_t** bytes, uint32_t* size);
