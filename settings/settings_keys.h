// Which settings the program keeps under which keys of tevrano.ini, and the two passes that move them
// between the file and the program's records: loadSettings and saveSettings, plus the per-document
// records (file name and size -> reading position, format, encoding). The passes work on the records
// handed to them in a SettingsScope and never call the platform: what only the platform can do
// (fetch or apply the window placement, set the speed trackbar) is left to the caller, before the
// pass or as told by SettingsEffects after it. Each pass owns its SettingsText for its duration only.
#pragma once

#include <cstdint>

#include "settings/bookmarks.h"
#include "settings/document_records.h"
#include "settings/document_types.h"
#include "settings/options.h"
#include "settings/recent_files.h"
#include "settings/settings_file.h"
#include "view/prompter.h"
#include "view/view_state.h"

// Extra room of the settings text for one pass.
constexpr uint32_t kPassRoom = 10000;
// Show states and flags of a window placement.
constexpr uint32_t kShowNormal = 1;
constexpr uint32_t kShowMaximized = 3;
constexpr uint32_t kRestoreToMaximized = 2;
constexpr uint32_t kPlacementLength = 44;

// The program's records a pass reads and writes. None of them is owned by the scope.
struct SettingsScope {
    ViewState* view = nullptr;  // font, colours, margins, scrollMode, speed, topLineOffset, fullScreen
    Options* options = nullptr;
    RecentFiles* recent = nullptr;
    Placement* placement = nullptr;     // the main window's placement (AppState::windowPlacement)
    DocumentState* document = nullptr;  // names, formats, encoding, fileSize
    SettingsFields* fields = nullptr;   // profile, version, counts, speedByMode, windowMaximized, fileShown
    int32_t pixelsPerInch = 96;         // the view's dots per inch: font points and 96-dpi margins to pixels
    SettingsCache* cache = nullptr;  // what the passes keep between them; null: nothing, every lookup scans
    PrompterOptions* prompter = nullptr;  // MH, MV, RK, RL, RLC, WPM, CD; null: neither read nor written
    // The bookmarks of the document shown: read with its record, written with it. Null: the BK keys
    // are neither read nor written (the sibling import never has them).
    Bookmarks* bookmarks = nullptr;
};

// What a load pass found in the settings file.
enum SettingsSource : uint8_t {
    kSettingsMissing = 0,     // no file, or an empty one: nothing to read, and a save may create it
    kSettingsRead = 1,        // the settings were read
    kSettingsUnreadable = 2,  // the file exists but could not be read (locked, no access, no memory)
};

// What the caller has to do on the platform after loadSettings or the sibling import.
struct SettingsEffects {
    SettingsSource source = kSettingsMissing;
    bool applyPlacement = false;    // apply *placement to the main window (SetWindowPlacement)
    bool wideSpeedRange = false;    // the panel's speed trackbar gets the range 1 to 61
    uint32_t trackbarPosition = 0;  // then its position becomes this, redrawn (always done)
};

// An empty profile name becomes the standard one ("Standard" in Russian), as before every save.
void setStandardProfileName(SettingsFields& fields);

// The font size conversions: FH (points, signed) to a character height and back.
int32_t heightFromPoints(uint32_t storedPoints, int32_t pixelsPerInch);
uint32_t pointsFromHeight(int32_t height, int32_t pixelsPerInch);

// Values that a damaged or hand-edited file may hold are brought into the range the program can use
// where they are read (the load pass and the sibling import), so that nothing later meets them:
// - a scroll mode above Wave is Wave;
// - a margin is 0 to kMaxMargin pixels (the range of the properties dialog's up-down controls);
// - a font's height and width are at most kMaxFontPoints points either way, the sign kept;
// - an empty or inverted window rectangle keeps the window's own; the caller then brings the
//   rectangle onto the nearest monitor (fitWindowRect).
constexpr int32_t kMaxMargin = 32767;
constexpr int32_t kMaxFontPoints = 1000;  // about 14 inches: taller than a line on any screen
uint32_t usableScrollMode(uint32_t stored);
int32_t usableMargin(int32_t stored);
int32_t usableFontSize(int32_t pixels, int32_t pixelsPerInch);
bool usableWindowRect(const Rect& rect);

// A window's normal rectangle brought onto a monitor's work area, as programs restore a window whose
// monitor has gone or whose rectangle is damaged: moved inside the area (by the least distance) when
// less than kMinWindowShown pixels of it lie in the area either way, when its top edge, where the
// caption is, lies outside the area or too near its bottom, or when it is wider or higher than the
// area, which it is then cut to. A rectangle that is usable as it is
// stays as it is, even partly off the area (a window dragged half off the screen stays there).
constexpr int32_t kMinWindowShown = 64;
Rect fitWindowRect(const Rect& rect, const Rect& workArea);

// The load pass. Before it the caller fetches the main window's current placement into
// *scope.placement (GetWindowPlacement), so that what the file does not set stays the window's own.
// Reads section H, the profile, the recent files and looks up the record of document->documentName
// and document->fileSize. False when there were no settings to read (effects->source tells why: no
// file or an empty one, or a file that could not be read): then only the record lookup's "no record"
// rule runs and every other field keeps its value. `effects` is always filled.
bool loadSettings(const SettingsFileIo& io, SettingsScope& scope, SettingsEffects* effects);

// The save pass. Before it the caller fetches the window's current placement into *scope.placement
// unless view->fullScreen is set (full screen keeps the placement saved when it was entered), and at
// shutdown sets previousDocumentName = documentName and outgoingFormat = documentFormat. An empty
// profile name becomes the standard one first. Writes every key and the outgoing document's record
// under previousDocumentName. True when the file was written; a file that exists but could not be
// read is never overwritten.
bool saveSettings(const SettingsFileIo& io, SettingsScope& scope);

// Steps of the save pass that the sibling import shares: section H, the profile section with every
// key, and the recent-files section when the list is not empty.
void writeGeneralSettings(SettingsText& text, SettingsScope& scope);

// The record update of the save pass: updates the record of previousDocumentName and fileSize, or
// makes a new one when none matches and fields->fileShown is set.
void updateDocumentRecord(SettingsText& text, SettingsScope& scope);

// Its second half, for a caller that knows which record matches: sets P, T and C of record k, or
// with k = 0 (none matches) makes record fields->recordCount + 1 when fields->fileShown is set.
// fields->recordCount must hold SFN of the text.
void writeDocumentRecord(SettingsText& text, SettingsScope& scope, uint32_t k);

// Steps that loadSettings and the sibling import share: the speed trackbar's range and position for
// the view's scroll mode and speed, and the main window's placement from its normal position and
// whether it is maximized.
void setSpeedEffects(const AutoscrollState& view, SettingsEffects* effects);
void setPlacement(Placement& placement, const Rect& normalPosition, uint8_t maximized);
