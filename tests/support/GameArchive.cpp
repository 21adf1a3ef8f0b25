/*
 * Builds the entries of a test archive in memory and packs them into a file on request. GA_Entries
 * adds sprites, font, sounds, the optional difficulty table and the panels in turn, and applies
 * the caller's replacements last, so these can hit any entry made before. Panels() describes the
 * screens through one Layout, whose running counters give out grid cells and file names, so the
 * order of its calls decides where a control lies. Once a writer fails, later ones are skipped and
 * the result is false, though the list already holds entries.
 */
#include "tests/support/GameArchive.h"

#include <algorithm>

#include "tools/lib/DiffTable.h"
#include "tools/lib/FontMetrics.h"
#include "tools/lib/PanelWriter.h"
#include "tools/lib/PngWriter.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/WavWriter.h"

namespace {

const char* const kSounds[] = {
    "Move.wav",      "MoveFrame2.wav",        "MoveFrame3.wav", "MoveFrame4.wav",        "RotorActivated.wav",
    "Highlight.wav", "TinterActive.wav",      "HighScore.wav",  "GameOver.wav",          "LittleTime.wav",
    "Type.wav",      "LevelCompleteBong.wav", "Activated.wav",  "LevelCompleteAnim.wav",
};

const char* const kBlockSprites[] = {
    "NormalBlock1.spr", "NormalBlock2.spr", "NormalBlock3.spr", "NormalBlock4.spr",
    "BlockerBlock.spr", "RotorBlock.spr",   "TinterBlock.spr",  "StoperBlock.spr",
};

// 5 pixels more than kControlSize, so neighbouring hit rectangles never touch.
const int32_t kCell = 25;         // spacing of the control grid
const int32_t kGridColumns = 7;   // x 600 … 750; x 775 is kept for the moved options controls
const int32_t kControlSize = 20;  // hit rectangle of every plain control

bool AddSprite(std::vector<FdEntry>& entries, const std::string& name, int32_t width, int32_t height, int32_t cells,
               uint32_t colour, std::string* error) {
    SpriteFile sprite;
    sprite.name = name;
    sprite.width = width;
    sprite.height = height;
    // Button with 3 cells gives Button0.png to Button2.png, which the sprite file then lists by
    // bare name; pictures and sprite lie in different folders of the archive.
    for (int32_t i = 0; i < cells; ++i) {
        std::string cell = name + std::to_string(i) + ".png";
        sprite.cells.push_back(cell);
        // Each cell a shade lighter, so a drawn cell can be told apart.
        uint32_t shade = std::min<uint32_t>(0xFF, (colour & 0xFF) + 0x20 * uint32_t(i));
        // Only the lowest colour byte changes: 0x505000 gives shades 0x00, 0x20 and 0x40. It is
        // capped at 0xFF because a larger sum would spill into the byte above.
        entries.push_back({".\\Data\\Pictures\\" + cell,
                           PNGW_Solid(uint32_t(width), uint32_t(height), 0xFF000000u | (colour & 0xFFFF00) | shade)});
    }
    std::vector<uint8_t> bytes;
    if (!SPR_Write(sprite, bytes, error)) return false;
    entries.push_back({".\\Data\\Sprites\\" + name + ".spr", bytes});
    return true;
}

// Lays out the controls: each one on its own grid cell, in the order they are made.
class Layout {
public:
    PanelControl Top(const std::string& name, std::vector<PanelControl> children) {
        // A top panel takes no grid cell: its position and hit rectangle stay at the defaults of
        // PanelControl. Its file carries the panel's own name, so panel names must be unique.
        PanelControl c = Base(name, PANEL_TYPE_PANEL, "Plain.spr");
        c.fileName = name + ".pnl";
        c.children = std::move(children);
        return c;
    }
    PanelControl Make(const std::string& parent, const std::string& name, int32_t type) {
        const char* sprite = type == PANEL_TYPE_BUTTON || type == PANEL_TYPE_CHECKBOX ? "Button.spr" : "Plain.spr";
        // Boxes get a name with no picture behind it: GA_Entries adds no such sprite.
        if (type == PANEL_TYPE_OUTBOX || type == PANEL_TYPE_INBOX) sprite = "NoBackground";
        PanelControl c = Base(name, type, sprite);
        c.fileName = FileName();
        Place(c, parent);
        c.textRight = kControlSize;
        c.textBottom = kControlSize;
        return c;
    }
    // A slider's track is 100 pixels wide with a 10-pixel handle; each slider has a row of its own.
    // Its hit rectangle reaches 10 pixels past both ends, so the track can be clicked beside
    // the handle at either end.
    PanelControl Slider(const std::string& name, float y) {
        PanelControl c = Base(name, PANEL_TYPE_SLIDER, "Track.spr");
        c.fileName = FileName();
        // The hit rectangle spans x 600 to 720. The y given must clear the grid, whose 50 used
        // cells end at y 195; the sliders sit at 560 and 580.
        c.x = 610;
        c.y = y;
        c.hitLeft = -10;
        c.hitRight = 110;
        c.hitBottom = 10;
        // Both sliders use this same name for their handle, so the numbered file name is what
        // keeps the two apart.
        PanelControl handle = Base("SliderHandleButton", PANEL_TYPE_BUTTON, "Handle.spr");
        handle.fileName = FileName();
        handle.hitRight = 10;
        handle.hitBottom = 10;
        c.children.push_back(handle);
        return c;
    }
    // Controls the options set-up moves up by 130 or 135 pixels get a column of their own.
    PanelControl Moved(const std::string& parent, const std::string& name, int32_t type, float y) {
        // Make supplies sprite, file name and size; just the position is replaced. The x below is
        // not made relative, which fits because the callers pass OptionsPanel and not MainPanel.
        PanelControl c = Make(parent, name, type);
        next_--;  // its grid cell goes to the next control
        c.x = 775;
        c.y = y;
        return c;
    }

private:
    // Child file names must be short; a number each keeps them apart.
    std::string FileName() { return "Child" + std::to_string(files_++) + ".pnl"; }
    PanelControl Base(const std::string& name, int32_t type, const char* sprite) {
        PanelControl c;
        c.name = name;
        c.type = type;
        c.sprite = sprite;
        return c;
    }
    void Place(PanelControl& c, const std::string& parent) {
        int32_t i = next_++;
        // Fills rows of 7 from the left: cell 9 is column 2 of row 1, at x 650, y 25. LevelOutbox
        // is cell 4, so its 700 is stored as 100 and lands at 700 again once the main panel is in
        // place.
        c.x = float(600 + (i % kGridColumns) * kCell);
        c.y = float((i / kGridColumns) * kCell);
        // The main panel is put at x 600 by the game, so its children are stored relative to that.
        if (parent == "MainPanel") c.x -= 600;
        c.hitRight = kControlSize;
        c.hitBottom = kControlSize;
    }
    int32_t next_ = 0;
    // Runs ahead of next_: sliders, their handles and moved controls take a file number but keep
    // no grid cell.
    int32_t files_ = 0;
};

std::vector<PanelControl> Panels() {
    // One Layout serves all panels, so no cell or file number repeats between screens. Its calls
    // sit in braced lists, which C++ evaluates from left to right, so cells go out in the order
    // written; a control added in the middle shifts those after it.
    Layout l;
    const int P = PANEL_TYPE_PANEL, B = PANEL_TYPE_BUTTON, C = PANEL_TYPE_CHECKBOX, O = PANEL_TYPE_OUTBOX;
    std::vector<PanelControl> panels;
    panels.push_back(
        l.Top("WelcomePanel",
              {l.Make("WelcomePanel", "SimplyBrownPanel", P), l.Make("WelcomePanel", "WelcomeHeaderPanel", P),
               l.Make("WelcomePanel", "WelcomeTextPanel", P), l.Make("WelcomePanel", "CloseButtonSmall", B)}));
    panels.push_back(
        l.Top("MainPanel", {l.Make("MainPanel", "LevelOutbox", O), l.Make("MainPanel", "ScoreOutbox", O),
                            l.Make("MainPanel", "TimeOutbox", O), l.Make("MainPanel", "MovesOutbox", O),
                            l.Make("MainPanel", "PauseCheckbox", C), l.Make("MainPanel", "CancelMoveButton", B),
                            l.Make("MainPanel", "OptionsButton", B), l.Make("MainPanel", "HelpButton", B),
                            l.Make("MainPanel", "MainExitButton", B)}));
    panels.push_back(
        l.Top("StartPanel", {l.Make("StartPanel", "GameModePanel", P), l.Make("StartPanel", "StrategyCheckbox", C),
                             l.Make("StartPanel", "TimetrialCheckbox", C), l.Make("StartPanel", "DifficultyPanel", P),
                             l.Slider("DifficultySlider", 560), l.Make("StartPanel", "DifficultyOutbox", O),
                             l.Make("StartPanel", "StartButton", B)}));
    panels.push_back(
        l.Top("ExitPanel", {l.Make("ExitPanel", "EndGameButton", B), l.Make("ExitPanel", "ExitProgramButton", B),
                            l.Make("ExitPanel", "CancelExitButton", B)}));
    panels.push_back(
        l.Top("OptionsPanel",
              {l.Make("OptionsPanel", "OptionsHeaderPanel", P), l.Make("OptionsPanel", "SoundVolumePanel", P),
               l.Slider("SoundVolumeSlider", 580), l.Make("OptionsPanel", "SoundVolumeOutbox", O),
               l.Moved("OptionsPanel", "FullScreenCheckbox", C, 400), l.Moved("OptionsPanel", "HighScoreButton", B, 450),
               l.Moved("OptionsPanel", "CloseButtonSmall", B, 500)}));
    panels.push_back(l.Top("HighScoreInboxPanel", {l.Make("HighScoreInboxPanel", "WellDonePanel", P),
                                                   l.Make("HighScoreInboxPanel", "EnterNamePanel", P),
                                                   l.Make("HighScoreInboxPanel", "HighScoreInbox", PANEL_TYPE_INBOX)}));
    panels.push_back(l.Top("HighScoreTablePanel", {l.Make("HighScoreTablePanel", "SimplyBrownPanel", P),
                                                   l.Make("HighScoreTablePanel", "HighScoreTimetrial", P),
                                                   l.Make("HighScoreTablePanel", "HighScoreStrategy", P),
                                                   l.Make("HighScoreTablePanel", "HighScoreHeaderButton", B),
                                                   l.Make("HighScoreTablePanel", "ResetButton", B),
                                                   l.Make("HighScoreTablePanel", "CloseHighscoresButton", B)}));
    panels.push_back(l.Top("LogoPanel", {l.Make("LogoPanel", "CreditsButton", B)}));
    panels.push_back(
        l.Top("CreditsPanel",
              {l.Make("CreditsPanel", "SimplyBrownPanel", P), l.Make("CreditsPanel", "CreditsHeaderPanel", P),
               l.Make("CreditsPanel", "CreditsTextPanel", P), l.Make("CreditsPanel", "CloseCreditsButton", B)}));
    // Made ahead of the list because its sprite is changed afterwards. It therefore takes its cell
    // before the other controls of HelpPanel, though it is stored third.
    PanelControl pages = l.Make("HelpPanel", "HelpTextPanel", P);
    pages.sprite = "HelpPages.spr";
    panels.push_back(
        l.Top("HelpPanel", {l.Make("HelpPanel", "SimplyBrownPanel", P), l.Make("HelpPanel", "HelpHeaderPanel", P),
                            pages, l.Make("HelpPanel", "MinusButton", B), l.Make("HelpPanel", "PlusButton", B),
                            l.Make("HelpPanel", "HelpCloseButton", B)}));
    panels.push_back(
        l.Top("LevelStatsPanel",
              {l.Make("LevelStatsPanel", "LevelCompletePanel", P), l.Make("LevelStatsPanel", "LevelStatsText1Panel", P),
               l.Make("LevelStatsPanel", "LevelStatsOutbox1", O), l.Make("LevelStatsPanel", "LevelStatsText2Panel", P),
               l.Make("LevelStatsPanel", "LevelStatsOutbox2", O)}));
    return panels;
}

bool DifficultyTable(const GameArchiveOptions& options, std::vector<uint8_t>& out, std::string* error) {
    std::vector<DiffRecord> records(100);
    // All records are alike, so the time and move budget do not depend on which one is used.
    for (DiffRecord& r : records) {
        for (int64_t& c : r.colour) c = 25;
        r.time = options.timeLimit;
        r.moves = options.moves;
    }
    return DT_WriteTable(records, out, error);
}

}  // namespace

bool GA_Entries(const GameArchiveOptions& options, std::vector<FdEntry>& entries, std::string* error) {
    entries.clear();
    bool ok = true;
    uint32_t colour = 0x400000;
    for (const char* name : kBlockSprites) {
        std::string base(name);
        // Cuts off the four characters of ".spr", as AddSprite appends the extension itself.
        ok = ok && AddSprite(entries, base.substr(0, base.size() - 4), 60, 60, 1, colour, error);
        // Rotates the three bytes by one and sets a bit in each, so none is zero: 0x400000 becomes
        // 0x105010, then 0x101050, then 0x501010, after which the last three values repeat.
        colour = (colour >> 8) | ((colour & 0xFF) << 16) | 0x101010;
    }
    // The chain stops at the first failure, so no later sprite writer can overwrite the message in
    // error.
    ok = ok && AddSprite(entries, "BoardBackground", 60, 60, 1, 0x203040, error) &&
         AddSprite(entries, "GamePaused", 4, 4, 1, 0xE0E0E0, error) &&
         AddSprite(entries, "GameOver", 4, 4, 1, 0x602000, error) &&
         AddSprite(entries, "Plain", 4, 4, 1, 0x303030, error) &&
         AddSprite(entries, "Button", 4, 4, 3, 0x505000, error) &&
         AddSprite(entries, "HelpPages", 4, 4, 5, 0x005050, error) &&
         AddSprite(entries, "Track", 100, 4, 1, 0x008000, error) &&
         AddSprite(entries, "Handle", 10, 10, 3, 0x800000, error) &&
         AddSprite(entries, "BoardCursor", 4, 4, 1, 0xF0F0F0, error) &&
         AddSprite(entries, "BlockFlash", 4, 4, 1, 0xFFFFFF, error) &&
         AddSprite(entries, "FocusRing", 16, 6, 2, 0xF0F000, error);

    std::vector<uint8_t> metrics;
    ok = ok && FM_Write(std::vector<uint8_t>(FM_GLYPH_COUNT, 16), metrics, error);
    entries.push_back({".\\Data\\GameFont.dat", metrics});
    entries.push_back({".\\Data\\GameFont.png", PNGW_Solid(FM_CELL_SIZE * 16, FM_CELL_SIZE * 16, 0xFFFFFFFF)});

    // A hundredth of a second of silence: done playing by the next request.
    for (const char* sound : kSounds)
        entries.push_back({std::string(".\\Data\\Sounds\\") + sound, WAV_WriteSamples(std::vector<int16_t>(441, 0))});

    if (options.difficultyTable) {
        std::vector<uint8_t> table;
        ok = ok && DifficultyTable(options, table, error);
        entries.push_back({".\\Data\\Diff.dat", table});
    }

    for (const PanelControl& panel : Panels()) {
        const std::vector<std::string>& left = options.missingPanels;
        // Skips the panel with all its child files. Positions were fixed when Panels() ran, so the
        // controls of the other panels stay where they are. A name that matches no panel changes
        // nothing.
        if (std::find(left.begin(), left.end(), panel.name) != left.end()) continue;
        PanelFiles files;
        ok = ok && PW_WriteTree(panel, files, error);
        for (auto& file : files) entries.push_back({".\\Data\\Panels\\" + file.first, file.second});
    }
    for (const auto& replaced : options.replacedEntries)
        for (FdEntry& entry : entries) {
            const std::string& path = entry.storedPath;
            // The leading backslash makes it match whole file names only: "Panel.pnl" does not hit
            // "MainPanel.pnl". The folder is ignored, so every entry with that file name is
            // replaced, and nothing is added when none matches.
            const std::string tail = "\\" + replaced.first;
            // The size test comes first because the subtraction is unsigned and would wrap for a
            // path shorter than tail.
            if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
                entry.bytes.assign(replaced.second.begin(), replaced.second.end());
        }
    return ok;
}

bool GA_WriteArchive(const std::string& path, const GameArchiveOptions& options, std::string* error) {
    std::vector<FdEntry> entries;
    // No file is written when building the entries has failed.
    return GA_Entries(options, entries, error) && FDP_WriteArchive(path, entries, error);
}
