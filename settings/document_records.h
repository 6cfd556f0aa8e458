// The names of the settings file's sections, and the lookup of a document's record among a profile's
// records (F<profile>-<k>), with the record table that spares the walk over the same bytes.
#pragma once

#include <cstdint>

#include "settings/settings_file.h"

// The section names the passes use, built into kNameSize bytes.
char* profileSectionName(char* out, uint32_t profileNumber);
char* recentSectionName(char* out, uint32_t profileNumber);
char* recordSectionName(char* out, uint32_t profileNumber, uint32_t record);

// Number k of the first record of profile `profileNumber` among 1 .. recordCount whose L equals
// `fileSize` and whose N equals `name` without letter case; 0 when none does.
uint32_t findDocumentRecord(const SettingsText& text, uint32_t profileNumber, uint32_t recordCount,
                            const char* name, uint32_t fileSize);

// The record table of the text's cache (a save reads back the bytes of the load before it and a load
// those of the save); null for a text without a cache.
DocumentRecordTable* recordTableOf(const SettingsText& text);

// One more record's size in the table; false when memory ran out.
bool addRecord(DocumentRecordTable& t, uint32_t number, uint32_t size);

// True when the table holds the records of this very text (of this profile and record count). A text
// without an index is one the tests scan on purpose, and is always walked.
bool tableFits(const SettingsText& text);
bool tableFits(const SettingsText& text, uint32_t profileNumber, uint32_t recordCount);
