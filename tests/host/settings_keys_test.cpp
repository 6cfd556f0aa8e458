/*
 * Runs the settings save and load passes against files held in memory and checks what reaches the
 * file, the program's records and the caller. A test gives a File its bytes, sets records of a
 * Program, then calls loadSettings or saveSettings with that Program's scope, through which the
 * pass reads and writes the same records the test touches. What the records cannot show, such as
 * whether to move the window or why nothing was loaded, comes back in SettingsEffects. Passes on
 * one Program build on each other: a profile number or record count taken in by a load decides
 * which sections the next save writes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/memory_file.h"
#include "settings/settings_keys.h"
#include "settings/settings_records.h"
#include "view/layout.h"

#include "test_support.h"

namespace {

// The program's records as they are at start, before any pass.
using Program = SettingsRecords;

// A settings file in memory together with the io the passes use on it. The io is made from the
// address of this object's own memory, so a File is used where it was built and not copied: a copy
// would carry an io made for the original. The destructor releases the bytes, so results are read
// while the File is alive.
struct File {
    MemoryFile memory;
    SettingsFileIo io = memoryFileIo(&memory);
    File() = default;
    explicit File(const std::string& bytes) { setMemoryFile(memory, bytes.data(), uint32_t(bytes.size())); }
    ~File() { releaseMemoryFile(memory); }
    std::string str() const { return bytesOf(memory); }
    std::string get(const char* section, const char* key) const { return settingsValue(io, section, key); }
};

// The keys of one section in file order.
std::vector<std::string> keysOf(const std::string& text, const std::string& section) {
    std::vector<std::string> keys;
    size_t at = text.find("[" + section + "]\r\n");
    if (at == std::string::npos) return keys;
    // Two brackets, CR and LF make the 4: for "P1" this moves 6 bytes, to the start of the first
    // key line.
    at += section.size() + 4;
    // Here the position is at the start of a line, so a '[' means the next section's header; a '['
    // inside a value does not end the loop.
    while (at < text.size() && text[at] != '[') {
        size_t end = text.find("\r\n", at);
        // The last line of a saved file has no CR LF. Its end is then the end of the text, and the
        // step of 2 below goes past it, which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // The blank line between sections is no key. A line without '=' is returned whole, because
        // substr takes the npos from find as "to the end".
        if (!line.empty()) keys.push_back(line.substr(0, line.find('=')));
        at = end + 2;
    }
    return keys;
}

// The 46 keys of a profile section in the order a save writes them; the tests compare the order
// too. SFN is not among them, since it appears only once a document record has been made.
const std::vector<std::string> kProfileKeys = {
    "N",   "FN", "FH",  "FW",  "FO",  "FE", "FWE", "FI", "FU",  "FS",  "FC", "FOP", "FCP", "FQ", "FPF", "FTC",
    "FNC", "A",  "SAP", "HAP", "WAP", "AO", "CS",  "EM", "AFS", "AST", "SS", "MS",  "SI",  "MW", "WL",  "WT",
    "WR",  "WB", "ML",  "MT",  "MR",  "MB", "HY",  "MH", "MV",  "RK",  "RL", "RLC", "WPM", "CD"};

// A point is 1/72 inch, so 18 pixels at 96 per inch are 18 * 72 / 96 = 13.5 points, rounded to 14,
// and 14 points are 14 * 96 / 72 = 18.67 pixels, rounded to 19. The sign changes in both
// directions. A height that is not a whole number of points therefore comes back slightly
// different after a save and a load.
TEST(SettingsPasses, FontSizesBetweenPointsAndHeights) {
    EXPECT_EQ(pointsFromHeight(-18, 96), 14u);           // a character height is stored as positive points
    EXPECT_EQ(pointsFromHeight(16, 96), uint32_t(-12));  // a cell height as negative points
    EXPECT_EQ(heightFromPoints(14, 96), -19);
    EXPECT_EQ(heightFromPoints(uint32_t(-12), 96), 16);
    // The same formula at another resolution: 12 * 120 / 72 = 20.
    EXPECT_EQ(heightFromPoints(12, 120), -20);
}

TEST(SettingsPasses, FirstShutdownWithoutAnySettingsFile) {
    Program p;
    setDefaultFont(p.view.logFont);
    p.placement = Placement{};
    p.placement.showCmd = kShowNormal;
    p.placement.normalPosition = {88, 66, 1012, 758};
    File file;
    ASSERT_TRUE(saveSettings(file.io, p.scope));
    const std::string written = file.str();
    // The golden file pins every byte; the checks below name the single rules, so that a failure
    // tells which one was broken.
    expectGolden(written, "first_shutdown.ini");

    // A search from the right with start position 0 can match only at index 0, so this asks
    // whether the file begins with the text.
    EXPECT_EQ(written.rfind("[H]\r\nN=Tevrano ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\n"
                            "N=\xD1\xF2\xE0\xED\xE4\xE0\xF0\xF2\xED\xFB\xE9\r\nFN=\r\nFH=0\r\n",
                            0),
              0u);
    EXPECT_EQ(keysOf(written, "P1"), kProfileKeys);
    // The file ends right after its last value. The next save has to put a CR LF before whatever
    // it adds, as the appended text further down shows.
    EXPECT_NE(written.substr(written.size() - 2), "\r\n");
    EXPECT_EQ(written.find("[L10-1]"), std::string::npos);  // empty recent list
    EXPECT_EQ(written.find("[F1-"), std::string::npos);     // the banner makes no record
    // 16777215 is 0xFFFFFF, white: colours are stored as plain decimal numbers.
    EXPECT_EQ(file.get("P1", "FNC"), "16777215");
    EXPECT_EQ(file.get("P1", "SAP"), "20");
    EXPECT_EQ(file.get("P1", "AO"), "1");
    EXPECT_EQ(file.get("P1", "ML"), "5");

    // After the first document has been shown, the next save makes its record and SFN follows MB.
    p.fields.fileShown = 1;
    strcpy(p.document.previousDocumentName, "Book.txt");
    p.document.fileSize = 1000;
    p.document.outgoingFormat = HTML;
    p.document.documentEncoding = KOI8R;
    p.view.topLineOffset = 4321;
    ASSERT_TRUE(saveSettings(file.io, p.scope));
    std::vector<std::string> withCount = kProfileKeys;
    withCount.push_back("SFN");
    EXPECT_EQ(keysOf(file.str(), "P1"), withCount);
    // With no recent files [P1] is the last section, so SFN and the new record both land behind
    // the old end of the file. T=1 is the outgoing format HTML and C=2 the encoding KOI8R, each
    // stored as its number.
    EXPECT_EQ(file.str().substr(written.size()),
              "\r\nSFN=1\r\n\r\n[F1-1]\r\nN=Book.txt\r\nL=1000\r\nP=4321\r\nT=1\r\nC=2");
    // The second save finds every other value unchanged and leaves the earlier bytes as they were.
    EXPECT_EQ(file.str().substr(0, written.size()), written);
}

// Record values differ from the defaults where that matters, go through a file and are read into a
// second Program, so that nothing can match merely because it was never overwritten.
TEST(SettingsPasses, SaveThenLoadRestoresTheRecords) {
    Program a;
    setDefaultFont(a.view.logFont);
    // Chosen so that rounding shows: -18 is stored as 14 points, and b reads it back as -19.
    a.view.logFont.height = -18;
    a.view.logFont.weight = 700;
    a.view.logFont.italic = 1;
    strcpy(a.view.logFont.faceName, "Times New Roman");
    a.view.textColor = 0x00112233;
    a.view.backColor = 0x00C0FFEE;
    a.view.marginLeft = 3;
    a.view.marginTop = 7;
    a.view.marginRight = 12;
    a.view.marginBottom = 0;
    a.view.scrollMode = HalfScreen;
    a.view.speed = 33;
    a.options.autoStart = 1;
    a.options.clickScrolling = 1;
    a.options.autoOpenLastFile = 0;
    a.placement.showCmd = kShowMaximized;
    a.placement.normalPosition = {-1200, -8, -100, 700};  // a monitor left of the primary one
    addRecentFile(a.recent, "C:\\b\\two.txt");
    // The newest path goes to the front of the list, so the one added last becomes P1 in the file
    // and slot 0 after the load.
    addRecentFile(a.recent, "C:\\b\\one.txt");
    strcpy(a.fields.profileName, "Mine");
    File file;
    ASSERT_TRUE(saveSettings(file.io, a.scope));
    // Negative numbers are stored as their unsigned 32-bit value: 4294967296 - 1200 = 4294966096.
    // The load turns it back into -1200.
    EXPECT_EQ(file.get("P1", "WL"), "4294966096");
    EXPECT_EQ(file.get("P1", "FH"), "14");
    EXPECT_EQ(file.get("P1", "MW"), "1");
    EXPECT_EQ(file.get("L10-1", "P1"), "C:\\b\\one.txt");

    Program b;
    // A rectangle unlike the saved one, so that the checks on the four edges prove they came from
    // the file.
    b.placement.normalPosition = {1, 2, 3, 4};
    SettingsEffects effects;
    ASSERT_TRUE(loadSettings(file.io, b.scope, &effects));
    EXPECT_EQ(b.view.logFont.height, -19);  // 14 points at 96 pixels per inch
    EXPECT_EQ(b.view.logFont.weight, 700);
    EXPECT_EQ(b.view.logFont.italic, 1);
    // This field and the next two were not set by hand above; they are what setDefaultFont gave a,
    // carried through the file.
    EXPECT_EQ(b.view.logFont.charSet, 204);
    EXPECT_EQ(b.view.logFont.outPrecision, 7);
    EXPECT_EQ(b.view.logFont.pitchAndFamily, 32);
    EXPECT_STREQ(b.view.logFont.faceName, "Times New Roman");
    EXPECT_EQ(b.view.textColor, 0x00112233u);
    EXPECT_EQ(b.view.backColor, 0x00C0FFEEu);
    EXPECT_EQ(b.view.marginLeft, 3);
    EXPECT_EQ(b.view.marginTop, 7);
    EXPECT_EQ(b.view.marginRight, 12);
    EXPECT_EQ(b.view.marginBottom, 0);
    EXPECT_EQ(b.view.scrollMode, uint32_t(HalfScreen));
    EXPECT_EQ(b.view.speed, 33u);
    // The slow mode Smooth has a narrower speed range, so the caller must set the trackbar's range
    // by this flag before its position.
    EXPECT_TRUE(effects.wideSpeedRange);
    EXPECT_EQ(effects.trackbarPosition, 33u);
    EXPECT_TRUE(effects.applyPlacement);
    EXPECT_EQ(b.options.autoStart, 1);
    EXPECT_EQ(b.options.clickScrolling, 1);
    EXPECT_EQ(b.options.autoOpenLastFile, 0);
    EXPECT_EQ(b.placement.normalPosition.left, -1200);
    EXPECT_EQ(b.placement.normalPosition.top, -8);
    EXPECT_EQ(b.placement.normalPosition.right, -100);
    EXPECT_EQ(b.placement.normalPosition.bottom, 700);
    EXPECT_EQ(b.placement.showCmd, kShowMaximized);
    // Showing the window maximized also sets this flag, as the maximized state is kept both in
    // showCmd and in flags.
    EXPECT_EQ(b.placement.flags, kRestoreToMaximized);
    EXPECT_EQ(b.placement.length, kPlacementLength);
    EXPECT_EQ(b.fields.windowMaximized, 1);
    EXPECT_STREQ(b.fields.profileName, "Mine");
    EXPECT_STREQ(b.fields.settingsVersion, "1.1");
    // Each scroll mode has its own speed. Only the entry of the mode in use, HalfScreen at index
    // 1, takes view.speed (33); the other two keep their defaults.
    EXPECT_EQ(b.fields.speedByMode[0], 20u);
    EXPECT_EQ(b.fields.speedByMode[1], 33u);
    EXPECT_EQ(b.fields.speedByMode[2], 61u);
    ASSERT_EQ(b.recent.count, 2u);
    EXPECT_STREQ(b.recent.slots[0], "C:\\b\\one.txt");
    EXPECT_STREQ(b.recent.slots[1], "C:\\b\\two.txt");
}

// Pixel values are scaled by dpi / 96 on load and by 96 / dpi on save, so one file suits screens
// of different resolution. Font height differs in that it is stored in points: 12 points are 16
// pixels at 96 and 20 at 120.
TEST(SettingsPasses, MarginsFontWidthAndWindowAreStoredAt96Dpi) {
    const std::string stored =
        "[H]\r\nPN=1\r\nCP=1\r\n[P1]\r\nFH=12\r\nFW=7\r\nML=5\r\nMT=0\r\nMR=17\r\nMB=3\r\n"
        "WL=4294967196\r\nWT=30\r\nWR=700\r\nWB=533\r\n";  // WL -100
    struct Case {
        int32_t dpi;
        int32_t height, width, left, top, right, bottom;
        Rect window;
    };
    // Results are rounded to the nearest pixel, halves away from zero. MR=17 at 120 is 21.25, so
    // 21, and at 144 it is 25.5, so 26. WB=533 at 144 is 799.5, so 800.
    const Case cases[] = {
        {96, -16, 7, 5, 0, 17, 3, {-100, 30, 700, 533}},
        {120, -20, 9, 6, 0, 21, 4, {-125, 38, 875, 666}},
        {144, -24, 11, 8, 0, 26, 5, {-150, 45, 1050, 800}},
        {192, -32, 14, 10, 0, 34, 6, {-200, 60, 1400, 1066}},
    };
    for (const Case& c : cases) {
        File file(stored);
        Program p;
        // The resolution must be in the scope before the load, because values are scaled as they
        // are read.
        p.scope.pixelsPerInch = c.dpi;
        SettingsEffects effects;
        ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
        EXPECT_EQ(p.view.logFont.height, c.height) << c.dpi;
        EXPECT_EQ(p.view.logFont.width, c.width) << c.dpi;
        EXPECT_EQ(p.view.marginLeft, c.left) << c.dpi;
        EXPECT_EQ(p.view.marginTop, c.top) << c.dpi;
        EXPECT_EQ(p.view.marginRight, c.right) << c.dpi;
        EXPECT_EQ(p.view.marginBottom, c.bottom) << c.dpi;
        const Rect& w = p.placement.normalPosition;
        EXPECT_EQ(w.left, c.window.left) << c.dpi;
        EXPECT_EQ(w.top, c.window.top) << c.dpi;
        EXPECT_EQ(w.right, c.window.right) << c.dpi;
        EXPECT_EQ(w.bottom, c.window.bottom) << c.dpi;
        // Saved at the same resolution, the file keeps its values; a margin the fitting drove below 0
        // is stored at 96 dpi too.
        p.view.marginTop = -c.right;
        // A second file with the original bytes takes the save. Rounding on load must not change
        // the stored number: 21 * 96 / 120 = 16.8 goes back to 17, and 26 * 96 / 144 = 17.33 does
        // too. Otherwise margins would drift with each start and exit.
        File out(stored);
        ASSERT_TRUE(saveSettings(out.io, p.scope));
        EXPECT_EQ(out.get("P1", "FH"), "12") << c.dpi;
        EXPECT_EQ(out.get("P1", "FW"), "7") << c.dpi;
        EXPECT_EQ(out.get("P1", "ML"), "5") << c.dpi;
        EXPECT_EQ(out.get("P1", "MR"), "17") << c.dpi;
        EXPECT_EQ(out.get("P1", "MB"), "3") << c.dpi;
        // The negative margin rounds like a positive one: at 120 dpi -21 * 0.8 = -16.8 becomes
        // -17, stored as 4294967296 - 17.
        EXPECT_EQ(out.get("P1", "MT"), "4294967279") << c.dpi;  // -17, as signed values are stored
        EXPECT_EQ(out.get("P1", "WL"), "4294967196") << c.dpi;
        EXPECT_EQ(out.get("P1", "WT"), "30") << c.dpi;
        EXPECT_EQ(out.get("P1", "WR"), "700") << c.dpi;
        EXPECT_EQ(out.get("P1", "WB"), "533") << c.dpi;
    }
}

// In full screen the live window rectangle is that of the screen. The save must write the windowed
// one already in the record, or leaving full screen after a restart would have no window size to
// return to.
TEST(SettingsPasses, FullScreenKeepsTheWindowedPlacement) {
    Program p;
    p.view.fullScreen = true;
    // Entering full screen saved the windowed placement; the caller does not fetch it again.
    p.placement.showCmd = kShowNormal;
    p.placement.normalPosition = {10, 20, 810, 620};
    File file;
    ASSERT_TRUE(saveSettings(file.io, p.scope));
    EXPECT_EQ(file.get("P1", "WL"), "10");
    EXPECT_EQ(file.get("P1", "WB"), "620");
    EXPECT_EQ(file.get("P1", "MW"), "0");

    SettingsEffects effects;
    ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
    EXPECT_FALSE(effects.applyPlacement);  // the full-screen window stays as it is
    EXPECT_EQ(p.placement.normalPosition.right, 810);
}

TEST(SettingsPasses, SpeedIsKeptPerMode) {
    File file("[H]\r\nN=Tevrano "
              "ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\nA=1\r\nSAP=7\r\nHAP=40\r\nWAP=50\r\nFNC=255");
    Program p;
    SettingsEffects effects;
    ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
    // A=1 selects HalfScreen, so the speed in effect comes from HAP and not from SAP or WAP.
    EXPECT_EQ(p.view.speed, 40u);
    EXPECT_TRUE(effects.wideSpeedRange);

    p.view.speed = 45;  // moved while in HalfScreen
    // The save puts view.speed under the key of the current mode only; the other two modes keep
    // what the load read.
    ASSERT_TRUE(saveSettings(file.io, p.scope));
    EXPECT_EQ(file.get("P1", "SAP"), "7");
    EXPECT_EQ(file.get("P1", "HAP"), "45");
    EXPECT_EQ(file.get("P1", "WAP"), "50");

    // Modes above Wave pick the Wave step.
    struct Case {
        const char* mode;
        uint32_t speed;
        bool wide;
    };
    // The effects object is reused, so the row for mode 0 also checks that a load clears
    // wideSpeedRange, left true by the pass before.
    for (const Case& c : {Case{"0", 7, false}, Case{"2", 50, true}, Case{"9", 50, true}}) {
        // Changes the mode in the file itself, as an edit from outside would. setValue alters only
        // the text in memory; saveSettingsText puts it into the file, so it has to come before the
        // load.
        SettingsText text;
        loadSettingsText(text, file.io, 0, p.scope.cache);
        setValue(text, "P1", "A", c.mode);
        saveSettingsText(text);
        ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
        EXPECT_EQ(p.view.speed, c.speed) << c.mode;
        EXPECT_EQ(effects.wideSpeedRange, c.wide) << c.mode;
        EXPECT_EQ(effects.trackbarPosition, c.speed) << c.mode;
    }
}

// What a damaged or hand-edited file holds is brought into the program's range as it is read, each
// value on its own; values in range pass unchanged.
TEST(SettingsPasses, DamagedValuesAreBroughtIntoRangeWhereRead) {
    struct Case {
        const char* keys;  // lines of the profile section
        int32_t height, width;
        uint32_t mode;
        int32_t marginLeft, marginTop, marginRight, marginBottom;
        Rect window;
    };
    // A file rectangle without positive width and height is refused as a whole and this one stays.
    // Keys that are missing read as 0 and so give such an empty rectangle.
    const Rect own = {50, 60, 850, 660};  // the window's own rectangle, fetched before the pass
    // Font sizes are held to 1000 points either way, which is 1000 * 96 / 72 = 1333 pixels.
    // FH=4294967295 is -1 point and gives a cell height of 1; FH=3000000000 reads as a large
    // negative number and ends at +1333. FW=4000000000 is negative as a signed value and ends at
    // -1333. FH=1000 is exactly at the limit and passes.
    const Case cases[] = {
        {"FH=14\r\nFW=7\r\nA=2\r\nML=0\r\nMT=9\r\nMR=32767\r\nMB=1\r\nWL=4294967256\r\nWT=30\r\nWR=660\r\nWB="
         "530",
         -19,
         7,
         Wave,
         0,
         9,
         32767,
         1,
         {-40, 30, 660, 530}},
        {"FH=1000000000\r\nFW=4000000000\r\nA=3\r\nML=4294967196\r\nMT=2147483648\r\nMR=32768\r\nMB=99999999",
         -1333, -1333, Wave, 0, 0, 32767, 32767, own},
        {"FH=4294967295\r\nA=4294967295\r\nWL=100\r\nWT=100\r\nWR=100\r\nWB=900", 1, 0, Wave, 0, 0, 0, 0,
         own},
        {"FH=3000000000\r\nA=1\r\nWL=2147483648\r\nWT=2147483648\r\nWR=2147483647\r\nWB=2147483647",
         1333,
         0,
         HalfScreen,
         0,
         0,
         0,
         0,
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
        {"FH=1000\r\nWL=500\r\nWT=500\r\nWR=400\r\nWB=900", -1333, 0, Smooth, 0, 0, 0, 0, own},
    };
    for (const Case& c : cases) {
        File file(std::string("[H]\r\nCP=1\r\n\r\n[P1]\r\n") + c.keys);
        Program p;
        p.placement.normalPosition = own;
        SettingsEffects effects;
        ASSERT_TRUE(loadSettings(file.io, p.scope, &effects)) << c.keys;
        EXPECT_EQ(p.view.logFont.height, c.height) << c.keys;
        EXPECT_EQ(p.view.logFont.width, c.width) << c.keys;
        // The mode is limited as an unsigned number: 3 and 4294967295 both become Wave, and a
        // missing A is 0, Smooth.
        EXPECT_EQ(p.view.scrollMode, c.mode) << c.keys;
        // Margins are held to 0 to 32767. 4294967196 is -100 as a signed value and becomes 0,
        // while 32768 becomes 32767.
        EXPECT_EQ(p.view.marginLeft, c.marginLeft) << c.keys;
        EXPECT_EQ(p.view.marginTop, c.marginTop) << c.keys;
        EXPECT_EQ(p.view.marginRight, c.marginRight) << c.keys;
        EXPECT_EQ(p.view.marginBottom, c.marginBottom) << c.keys;
        // The row with the extreme edges is accepted, since right lies beyond left and bottom
        // beyond top. Its width of 4294967295 does not fit an int32_t, so the edges have to be
        // compared, not subtracted. Fitting to the screen is the work of fitWindowRect.
        const Rect& w = p.placement.normalPosition;
        EXPECT_EQ(std::vector<int32_t>({w.left, w.top, w.right, w.bottom}),
                  std::vector<int32_t>({c.window.left, c.window.top, c.window.right, c.window.bottom}))
            << c.keys;
    }
}

// The prompter's keys: a file of an older version reads as the prompter switched off with the
// band's own colour; values outside their ranges are brought into them; what is set is written back.
TEST(SettingsPasses, PrompterKeys) {
    {
        File file("[H]\r\nCP=1\r\n\r\n[P1]\r\nFH=12\r\n");
        Program p;
        // Set beforehand to show that a missing key switches the mirror off and does not leave the
        // old state.
        p.prompter.mirrorHorizontal = 1;
        SettingsEffects effects;
        ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
        EXPECT_EQ(p.prompter.mirrorHorizontal, 0);
        EXPECT_EQ(p.prompter.readingLine, 0u);
        // The one prompter key here whose absence does not mean 0; the load has to tell a missing
        // RLC from a stored 0.
        EXPECT_EQ(p.prompter.readingLineColour, kReadingLineColour);
        // 0 means no value was set and is not raised to the lower limit of 60, which the block
        // below shows for WPM=20.
        EXPECT_EQ(p.prompter.wordsPerMinute, 0u);
        EXPECT_EQ(p.prompter.countdown, 0u);
    }
    {
        File file("[H]\r\nCP=1\r\n\r\n[P1]\r\nMH=1\r\nMV=1\r\nRK=1\r\nRL=4000\r\nRLC=0\r\n"
                  "WPM=20\r\nCD=99\r\n");
        Program p;
        SettingsEffects effects;
        ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
        EXPECT_EQ(p.prompter.mirrorHorizontal, 1);
        EXPECT_EQ(p.prompter.mirrorVertical, 1);
        EXPECT_EQ(p.prompter.remoteKeys, 1);
        // 4000 is cut to the upper limit 999, just as CD=99 is cut to 10 below.
        EXPECT_EQ(p.prompter.readingLine, 999u);
        EXPECT_EQ(p.prompter.readingLineColour, 0u);  // black is a colour, not a missing key
        EXPECT_EQ(p.prompter.wordsPerMinute, 60u);
        EXPECT_EQ(p.prompter.countdown, 10u);

        p.prompter.readingLine = 400;
        p.prompter.wordsPerMinute = 185;
        p.prompter.mirrorVertical = 0;
        saveSettings(file.io, p.scope);
        EXPECT_EQ(file.get("P1", "RL"), "400");
        EXPECT_EQ(file.get("P1", "WPM"), "185");
        EXPECT_EQ(file.get("P1", "MV"), "0");
        EXPECT_EQ(file.get("P1", "MH"), "1");
        // The save writes the limited value from the record, so the 99 in the file is replaced.
        EXPECT_EQ(file.get("P1", "CD"), "10");
    }
}

// An empty file holds no settings: it is taken as no file, not as a file of zeros (black on black,
// speed 0, a window of no size), and the next save writes every key into it.
TEST(SettingsPasses, EmptyFileCountsAsNone) {
    File file("");
    Program p;
    // Stands for the window's real rectangle, which must survive a load that finds nothing.
    p.placement.normalPosition = {50, 60, 850, 660};
    SettingsEffects effects;
    EXPECT_FALSE(loadSettings(file.io, p.scope, &effects));
    EXPECT_EQ(effects.source, kSettingsMissing);
    EXPECT_FALSE(effects.applyPlacement);
    EXPECT_EQ(p.view.backColor, kWhite);
    EXPECT_EQ(p.view.speed, kDefaultSpeed);
    EXPECT_EQ(p.view.marginLeft, kDefaultMargin);
    // The default profile number stays 1, so the save below writes [P1]; a number read from a file
    // without CP would be 0.
    EXPECT_EQ(p.fields.profileNumber, 1u);
    EXPECT_EQ(p.placement.normalPosition.right, 850);
    ASSERT_TRUE(saveSettings(file.io, p.scope));
    EXPECT_EQ(keysOf(file.str(), "P1"), kProfileKeys);

    File missing;
    EXPECT_FALSE(loadSettings(missing.io, p.scope, &effects));
    EXPECT_EQ(effects.source, kSettingsMissing);
    File locked("[H]\r\nCP=1");
    // The file exists but cannot be opened. The caller is told it is unreadable, not missing, so
    // the two cases can be handled differently.
    locked.memory.openFails = true;
    EXPECT_FALSE(loadSettings(locked.io, p.scope, &effects));
    EXPECT_EQ(effects.source, kSettingsUnreadable);
    ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
    EXPECT_EQ(effects.source, kSettingsRead);
}

// A window rectangle onto a work area of 0, 0 to 1920, 1040 (a task bar below it), as the program
// restores its window: in place when enough of it shows and its top edge is inside, else moved in by
// the least distance, and never larger than the area.
TEST(SettingsPasses, WindowRectOntoTheWorkArea) {
    // Widths and heights are kept when a window is moved: {1880, 30, 2680, 530} is 800 wide, so
    // its right edge goes to 1920 and its left to 1120. The corner cases near INT32_MAX and the
    // full int32_t range need differences wider than 32 bits. The 30 by 20 window stays because
    // all of it shows, though that is fewer pixels than the 40 that were too few for a wide
    // window.
    const Rect area = {0, 0, 1920, 1040};
    struct Case {
        Rect wanted, fitted;
    };
    const Case cases[] = {
        {{100, 100, 900, 700}, {100, 100, 900, 700}},     // inside
        {{-40, 30, 660, 530}, {-40, 30, 660, 530}},       // partly left of the area: stays
        {{1800, 30, 2600, 530}, {1800, 30, 2600, 530}},   // 120 pixels show on the right: stays
        {{1880, 30, 2680, 530}, {1120, 30, 1920, 530}},   // 40 pixels show: moved in
        {{-5000, 200, -4200, 800}, {0, 200, 800, 800}},   // a monitor that has gone
        {{100, -20, 900, 580}, {100, 0, 900, 600}},       // the caption above the area
        {{100, 1000, 900, 1600}, {100, 440, 900, 1040}},  // the caption at the very bottom
        {{-10, -10, 3000, 2000}, {0, 0, 1920, 1040}},     // larger than the area
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 1920, 1040}},
        {{2147483000, 2147483000, 2147483600, 2147483600}, {1320, 440, 1920, 1040}},
        {{300, 300, 330, 320}, {300, 300, 330, 320}},  // small but wholly shown
    };
    for (const Case& c : cases) {
        Rect r = fitWindowRect(c.wanted, area);
        EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
                  std::vector<int32_t>({c.fitted.left, c.fitted.top, c.fitted.right, c.fitted.bottom}))
            << c.wanted.left << "," << c.wanted.top << "," << c.wanted.right << "," << c.wanted.bottom;
    }
    // A second monitor right of the first, in the same coordinates.
    Rect r = fitWindowRect({3000, 100, 3800, 700}, {1920, 0, 3840, 1080});
    // This left edge is beyond the first monitor but inside the second, so the area's own left
    // edge has to count, not 0.
    EXPECT_EQ(r.left, 3000);
    r = fitWindowRect({5000, 100, 5800, 700}, {1920, 0, 3840, 1080});
    // 3840 - 800 = 3040, the nearest place where the whole width fits.
    EXPECT_EQ(r.left, 3040);
    EXPECT_EQ(r.right, 3840);
}

// One line is enough to make the file count as present. From then on a missing key is 0 and does
// not fall back to the default, unlike with an empty file.
TEST(SettingsPasses, MissingKeysReadAsZero) {
    File file("[H]\r\nV=2.0");
    Program p;
    SettingsEffects effects;
    ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
    // CP is missing, so the profile is number 0 and its keys are looked for in [P0].
    EXPECT_EQ(p.fields.profileNumber, 0u);
    EXPECT_EQ(p.view.backColor, 0u);
    EXPECT_EQ(p.view.speed, 0u);
    EXPECT_EQ(p.options.autoOpenLastFile, 0);
    EXPECT_EQ(p.options.singleInstance, 0) << "a file without SI leaves it off";
    EXPECT_STREQ(p.fields.settingsVersion, "2.0");
    // The next save writes every key, into the sections of profile 0, and keeps the version.
    ASSERT_TRUE(saveSettings(file.io, p.scope));
    EXPECT_EQ(keysOf(file.str(), "P0"), kProfileKeys);
    EXPECT_EQ(file.get("H", "V"), "2.0");
    EXPECT_EQ(file.get("H", "CP"), "0");
}

// Hyphenation is off unless the file says 1: a new file, a file written before the key, and every
// stored value comes back as it was.
TEST(SettingsPasses, HyphenationKey) {
    struct Case {
        const char* file;
        uint8_t hyphenation;
        const char* saved;
    };
    // Values other than 0 and 1 are kept as they are, so 7 is saved as 7. The rows with a profile
    // carry CP=1 because without it the keys would be read from [P0].
    const Case cases[] = {
        {"", 0, "0"},
        {"[H]\r\nCP=1\r\n\r\n[P1]\r\nFNC=0\r\nMB=5", 0, "0"},
        {"[H]\r\nCP=1\r\n\r\n[P1]\r\nHY=1", 1, "1"},
        {"[H]\r\nCP=1\r\n\r\n[P1]\r\nHY=0", 0, "0"},
        {"[H]\r\nCP=1\r\n\r\n[P1]\r\nHY=7", 7, "7"},
    };
    for (const Case& c : cases) {
        File file(c.file);
        Program p;
        SettingsEffects effects;
        // The result is not checked, as the row with the empty file returns false and still has to
        // leave the option at 0.
        loadSettings(file.io, p.scope, &effects);
        EXPECT_EQ(p.options.hyphenation, c.hyphenation) << c.file;
        ASSERT_TRUE(saveSettings(file.io, p.scope));
        EXPECT_EQ(file.get("P1", "HY"), c.saved) << c.file;
    }
}

TEST(SettingsPasses, UnreadableFileKeepsTheSettingsInEffect) {
    File file("[H]\r\nCP=1\r\n\r\n[P1]\r\nFNC=0");
    file.memory.readFails = true;
    Program p;
    p.view.topLineOffset = 77;
    // With a document shown, a load that finds no record resets the position and the fixed format;
    // with 0 here both would stay, as the record lookup test shows.
    p.fields.fileShown = 1;
    p.document.formatFixed = true;
    SettingsEffects effects;
    EXPECT_FALSE(loadSettings(file.io, p.scope, &effects));
    EXPECT_EQ(p.view.backColor, kWhite);
    EXPECT_EQ(p.view.speed, kDefaultSpeed);
    EXPECT_FALSE(effects.applyPlacement);
    // The trackbar position is filled in even when the load fails, so the caller can use it
    // without testing the result.
    EXPECT_EQ(effects.trackbarPosition, kDefaultSpeed);
    // No record can match: the document starts at its top and its format is detected.
    EXPECT_EQ(p.view.topLineOffset, 0u);
    EXPECT_FALSE(p.document.formatFixed);
}

// Three records. The first two share a name and differ in size, so a lookup by name alone would
// stop at the wrong one. In the second, C=4294967295 is -1 as a signed number and reads as
// EncodingNone.
const char kTwoRecords[] = "[H]\r\nN=Tevrano ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\nN=x\r\nSFN=3\r\n\r\n"
                           "[F1-1]\r\nN=Book.txt\r\nL=999\r\nP=1\r\nT=0\r\nC=0\r\n\r\n"
                           "[F1-2]\r\nN=Book.txt\r\nL=1000\r\nP=5000\r\nT=3\r\nC=4294967295\r\n\r\n"
                           "[F1-3]\r\nN=\xCA\xED\xE8\xE3\xE0.txt\r\nL=1000\r\nP=42\r\nT=2\r\nC=1";

TEST(SettingsPasses, RecordLookupByNameWithoutLetterCaseAndSize) {
    struct Case {
        const char* name;
        uint32_t size;
        uint8_t fileShown;
        bool found;
        uint32_t offset;
        uint8_t format;
        int32_t encoding;
    };
    // A match needs both the full name and the size: "Book.tx" is only the start of a stored name
    // and finds nothing. Letter case is ignored for Cyrillic bytes too, not just for ASCII.
    const Case cases[] = {
        {"BOOK.TXT", 1000, 1, true, 5000, FB2, EncodingNone},
        {"book.txt", 999, 1, true, 1, TXT, ANSI},
        {"\xEA\xcd\xc8\xc3\xc0.TXT", 1000, 1, true, 42, RTF, ASCII},  // Cyrillic letters in other case
        {"Book.txt", 1001, 1, false, 0, HTML, UTF8},                  // same name, other size
        {"Book.txt", 1001, 0, false, 77, HTML, UTF8},                 // nothing shown yet: unchanged
        {"Book.tx", 1000, 1, false, 0, HTML, UTF8},
    };
    for (const Case& c : cases) {
        File file(kTwoRecords);
        Program p;
        strcpy(p.document.documentName, c.name);
        p.document.fileSize = c.size;
        p.document.documentFormat = HTML;
        p.document.formatFixed = true;
        p.document.documentEncoding = UTF8;
        p.fields.fileShown = c.fileShown;
        // Start values that no record holds, so each row tells apart a value restored from a
        // record, one reset because nothing matched, and one left alone.
        p.view.topLineOffset = 77;
        SettingsEffects effects;
        ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
        EXPECT_EQ(p.fields.recordCount, 3u);
        EXPECT_EQ(p.view.topLineOffset, c.offset) << c.name;
        EXPECT_EQ(p.document.documentFormat, c.format) << c.name;
        EXPECT_EQ(p.document.documentEncoding, c.encoding) << c.name;
        EXPECT_EQ(p.document.encodingChosen, c.found) << c.name;
        // A found record fixes the format. Without one it is released for detection, but only if a
        // document was shown; otherwise the true set above remains.
        EXPECT_EQ(p.document.formatFixed, c.found || !c.fileShown) << c.name;
    }
}

TEST(SettingsPasses, RecordUpdateRewritesOnlyPositionFormatAndEncoding) {
    File file(kTwoRecords);
    Program p;
    SettingsEffects effects;
    // The load brings in the record count of 3; the save then looks through those records for the
    // document being left.
    ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
    // A save goes by the previous name and the outgoing format, whereas a load looks up
    // documentName, because by then the next document may already be named there.
    strcpy(p.document.previousDocumentName, "BOOK.TXT");
    p.document.fileSize = 1000;
    p.document.outgoingFormat = HTML;
    p.document.documentEncoding = UTF8;
    p.view.topLineOffset = 6000;
    p.fields.fileShown = 1;
    ASSERT_TRUE(saveSettings(file.io, p.scope));
    // The match ignored letter case, and the name keeps the spelling it was first stored with.
    EXPECT_EQ(file.get("F1-2", "N"), "Book.txt");
    EXPECT_EQ(file.get("F1-2", "L"), "1000");
    EXPECT_EQ(file.get("F1-2", "P"), "6000");
    EXPECT_EQ(file.get("F1-2", "T"), "1");
    EXPECT_EQ(file.get("F1-2", "C"), "3");
    // The record with the same name and size 999 is not touched.
    EXPECT_EQ(file.get("F1-1", "P"), "1");
    EXPECT_EQ(file.get("P1", "SFN"), "3");
    EXPECT_EQ(file.get("F1-4", "N"), "<none>");

    // The banner after a document: no new record.
    p.fields.fileShown = 0;
    strcpy(p.document.previousDocumentName, "Other.txt");
    ASSERT_TRUE(saveSettings(file.io, p.scope));
    EXPECT_EQ(file.get("P1", "SFN"), "3");
}

TEST(SettingsPasses, HugeRecordCountDoesNotHang) {
    // With this count a loop of the form k <= count over uint32_t would never end, as every value
    // of k satisfies it. The count comes from the file, so it cannot be trusted to match the
    // records present.
    File file("[H]\r\nCP=1\r\n\r\n[P1]\r\nSFN=4294967295\r\n\r\n[F1-1]\r\nN=a.txt\r\nL=5\r\nP=9");
    Program p;
    strcpy(p.document.documentName, "b.txt");
    p.document.fileSize = 5;
    SettingsEffects effects;
    ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
    // The search for b.txt had to give up; this one shows that a real record is still found under
    // the same count.
    strcpy(p.document.documentName, "A.TXT");
    ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
    EXPECT_EQ(p.view.topLineOffset, 9u);
}

TEST(SettingsPasses, RecentListFromTheFileFillsAtMostTenSlots) {
    std::string text = "[H]\r\nCP=1\r\n\r\n[L10-1]\r\nPN=12";
    // The file claims and holds 12 paths, two more than the list has slots.
    for (int i = 1; i <= 12; ++i) text += "\r\nP" + std::to_string(i) + "=C:\\" + std::to_string(i) + ".txt";
    text += "\r\nP2=ignored";  // the first P2 wins
    const std::string longPath = "C:\\" + std::string(400, 'x');
    // The 8 is the length of C:\3.txt, so the third path is replaced by one of 403 characters and
    // the lines around it stay whole.
    text.replace(text.find("C:\\3.txt"), 8, longPath);
    File file(text);
    Program p;
    SettingsEffects effects;
    ASSERT_TRUE(loadSettings(file.io, p.scope, &effects));
    ASSERT_EQ(p.recent.count, 10u);
    EXPECT_STREQ(p.recent.slots[0], "C:\\1.txt");
    EXPECT_STREQ(p.recent.slots[1], "C:\\2.txt");
    // A slot keeps 299 characters and the closing zero; the longer path is cut, and the paths
    // after it are still read correctly.
    EXPECT_EQ(std::string(p.recent.slots[2]), longPath.substr(0, 299));
    EXPECT_STREQ(p.recent.slots[9], "C:\\10.txt");
    // Saved back, the list holds the ten.
    ASSERT_TRUE(saveSettings(file.io, p.scope));
    EXPECT_EQ(file.get("L10-1", "PN"), "10");
    // The cut path is what the save writes, so the full one is no longer in the file under P3.
    EXPECT_EQ(file.get("L10-1", "P3"), longPath.substr(0, 299));
}

}  // namespace
