// The program's settings records in one place, with their cache and a scope over them: what the
// tests, benchmarks and fuzz targets run the passes on (the program itself passes its own records).
// Not copyable: the scope points into the object.
#pragma once

#include "settings/settings_keys.h"

struct SettingsRecords {
    ViewState view;
    Options options;
    RecentFiles recent;
    Placement placement;
    DocumentState document;
    SettingsFields fields;
    SettingsCache cache;
    PrompterOptions prompter;
    Bookmarks bookmarks;
    SettingsScope scope;

    SettingsRecords() {
        scope = {&view, &options, &recent, &placement, &document, &fields, 96, &cache, &prompter, &bookmarks};
    }
    ~SettingsRecords() { releaseSettingsCache(cache); }
    SettingsRecords(const SettingsRecords&) = delete;
    SettingsRecords& operator=(const SettingsRecords&) = delete;
};
