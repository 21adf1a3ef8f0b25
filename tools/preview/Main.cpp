// preview --game <game folder> --out <folder> [--scale 1|2|3]
// Plays through every screen of the real game headless and saves each as a PNG,
// so the art and layout can be judged without starting the game by hand.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/BI_Main.h"
#include "core/Clock.h"
#include "game/GameState.h"
#include "platform/PL_Messages.h"
#include "tools/preview/Session.h"
#include "ui/UI_Control.h"
#include "ui/UI_Main.h"

namespace fs = std::filesystem;

namespace {
const char* const kPause = "MainPanel->PauseCheckbox";
const char* const kExit = "MainPanel->MainExitButton";

struct Script {
    std::string out;
    std::string error;
    int shots = 0;

    bool Fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }
    bool Click(const char* path) { return PV_Click(path) || Fail(std::string("no control ") + path); }
    bool Expect(const char* path) { return PV_Visible(path) || Fail(std::string(path) + " does not show"); }
    bool Shot(const char* name, bool park = true) {
        if (!PV_Shot(out, name, error, park)) return false;
        shots++;
        return true;
    }
};

// A board one row shift away from done: four colour bands of columns, row 4 pushed right by two.
CellGrid m_nearlySolved() {
    const int32_t bands[10] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
    CellGrid grid;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) grid.cell[r * 10 + c] = bands[r == 4 ? (c + 8) % 10 : c];
    return grid;
}

bool m_startGame(Script& s, const char* modeBox) {
    return s.Click(modeBox) && s.Click("StartPanel->StartButton") &&
           (PV_WaitForBoardInput() || s.Fail("the board never took input"));
}

bool m_firstRunScreens(Script& s) {
    PV_Frames(2);
    if (!s.Expect("WelcomePanel") || !s.Shot("welcome")) return false;
    if (!s.Click("WelcomePanel->CloseButtonSmall") || !s.Expect("StartPanel") || !s.Shot("start")) return false;

    if (!s.Click("MainPanel->OptionsButton") || !s.Expect("OptionsPanel") || !s.Shot("options-start")) return false;
    if (!s.Click("OptionsPanel->CloseButtonSmall")) return false;

    if (!s.Click("MainPanel->HelpButton") || !s.Expect("HelpPanel")) return false;
    for (int page = 1; page <= 6; ++page) {
        if (page > 1 && !s.Click("HelpPanel->PlusButton")) return false;
        if (!s.Shot(("help-" + std::to_string(page)).c_str())) return false;
    }
    for (int page = 6; page > 1; --page)
        if (!s.Click("HelpPanel->MinusButton")) return false;
    if (!s.Click("HelpPanel->HelpCloseButton")) return false;

    if (!s.Click("LogoPanel->CreditsButton") || !s.Expect("CreditsPanel") || !s.Shot("credits")) return false;
    return s.Click("CreditsPanel->CloseCreditsButton") && s.Expect("StartPanel");
}

bool m_timetrialScreens(Script& s) {
    if (!m_startGame(s, "StartPanel->TimetrialCheckbox") || !s.Shot("playing-timetrial")) return false;
    // Half way through a drag: the row follows the pointer and its last block shows at the other edge.
    PV_MoveTo(330, 210);
    PV_LeftDown();
    for (int x = 335; x <= 355; x += 5) PV_MoveTo(x, 210);
    if (!s.Shot("dragging", false)) return false;
    PV_MoveTo(330, 210);
    PV_LeftUp();
    PV_Frames(2);

    if (!s.Click(kPause) || !GM_IsPaused() || !s.Shot("paused")) return s.Fail("pausing failed");
    if (!s.Click(kPause)) return false;
    if (!s.Click("MainPanel->OptionsButton") || !s.Expect("OptionsPanel") || !s.Shot("options-game")) return false;
    if (!s.Click("OptionsPanel->CloseButtonSmall")) return false;
    if (!s.Click(kExit) || !s.Expect("ExitPanel") || !s.Shot("exit")) return false;
    if (!s.Click("ExitPanel->CancelExitButton")) return false;

    // A Tinter pushed round the edge tints the whole screen.
    CellGrid cells = GM_GetState().cells;
    cells.cell[3 * 10 + 9] = KIND_TINTER;
    GM_SetCells(cells);
    BI_RefreshBoard();
    PV_DragRow(3, 1);
    PV_Frames(10);
    if (!BI_IsTintApplied()) return s.Fail("the Tinter did not tint the screen");
    // The keyboard's frame on the Tinter that came round, and the focus ring on a button, under the tint.
    for (int i = 0; i < 3; ++i) PV_Key(VK_DOWN);
    PV_Key(VK_TAB);
    if (!s.Shot("tint", false)) return false;

    // The clock runs out: the game-over banner, then the start screen (no score to enter).
    CLK_AdvanceTicks(uint32_t(GM_GetTimeLeft()) * 1000u);
    for (int i = 0; i < 10 && !(BI_GetBoardFlags() & BOARD_GAME_OVER); ++i) PV_Frame();
    if (!(BI_GetBoardFlags() & BOARD_GAME_OVER)) return s.Fail("the game did not end with the time");
    PV_Frames(30);
    if (!s.Shot("game-over")) return false;
    for (int i = 0; i < 2000 && !PV_Visible("StartPanel"); ++i) PV_Frame();
    return s.Expect("StartPanel");
}

// A Strategy game from the hardest level, so one level's score makes the high-score table.
bool m_strategyScreens(Script& s) {
    const char* const sliderPath = "StartPanel->DifficultySlider";
    Control* slider = PV_Find(sliderPath);
    Control* handle = PV_Find("StartPanel->DifficultySlider->SliderHandleButton");
    if (!slider || !handle) return s.Fail("no difficulty slider");
    // The handle follows the pointer while it stays on the track; clicks beside it step by one.
    int x = int(handle->position.x + (handle->hitRect.left + handle->hitRect.right) / 2);
    int y = int(handle->position.y + (handle->hitRect.top + handle->hitRect.bottom) / 2);
    int end = int(slider->position.x + slider->hitRect.right) - 1;
    PV_MoveTo(x, y);
    PV_LeftDown();
    for (int px = x; px <= end; ++px) PV_MoveTo(px, y);
    PV_LeftUp();
    for (int i = 0; i < 100 && UI_GetValue(sliderPath) < 99; ++i) {
        PV_MoveTo(end, y);
        PV_LeftDown();
        PV_LeftUp();
    }
    if (UI_GetValue("StartPanel->DifficultySlider") != 99) return s.Fail("the difficulty slider did not reach 100");

    if (!m_startGame(s, "StartPanel->StrategyCheckbox")) return false;
    int32_t moves = GM_GetMovesLeft();
    // Blockers lock their rows: the first row that moves.
    for (int row = 0; row < 10 && GM_GetMovesLeft() == moves; ++row) {
        PV_DragRow(row, 1);
        PV_Frame();
    }
    if (GM_GetMovesLeft() != moves - 1) return s.Fail("no row could be moved");
    if (!s.Shot("playing-strategy")) return false;

    // The hint of the right button on a coloured block.
    for (int cell = 0; cell < 100; ++cell) {
        if (GM_GetCellCategory(cell / 10, cell % 10) != CATEGORY_NORMAL) continue;
        PV_MoveTo(cell % 10 * 60 + 30, cell / 10 * 60 + 30);
        PV_RightButton(true);
        break;
    }
    PV_Frames(5);
    if (!BI_IsHighlightActive()) return s.Fail("no hint to show");
    if (!s.Shot("hint", false)) return false;
    PV_RightButton(false);
    PV_Frames(5);

    GM_SetCells(m_nearlySolved());
    BI_RefreshBoard();
    PV_DragRow(4, -2);
    PV_Frames(10);
    if (!BI_IsLevelStatsShown()) return s.Fail("the level was not complete");
    if (!s.Shot("level-stats")) return false;
    if (!PV_WaitForBoardInput()) return s.Fail("the next level never started");

    if (!s.Click(kExit) || !s.Click("ExitPanel->EndGameButton")) return false;
    PV_Frames(2);
    if (!s.Expect("HighScoreInboxPanel")) return false;
    for (int i = 0; i < 12; ++i) PV_Key(VK_BACK);
    PV_Type("WWWWWWWWWW");
    if (!s.Shot("name-entry")) return false;
    PV_Key(VK_SPACE);
    if (!s.Expect("HighScoreTablePanel->HighScoreStrategy") || !s.Shot("table-strategy")) return false;
    if (!s.Click("HighScoreTablePanel->HighScoreHeaderButton") ||
        !s.Expect("HighScoreTablePanel->HighScoreTimetrial") || !s.Shot("table-timetrial"))
        return false;
    return s.Click("HighScoreTablePanel->CloseHighscoresButton");
}

void m_usage() { std::fprintf(stderr, "usage: preview --game <game folder> --out <folder> [--scale 1|2|3]\n"); }
}  // namespace

int main(int argc, char** argv) {
    std::string game, out;
    int scale = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--game") == 0) game = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        else if (std::strcmp(argv[i], "--scale") == 0) scale = std::atoi(argv[i + 1]);
    }
    if (game.empty() || out.empty() || scale < 1 || scale > 3) {
        m_usage();
        return 2;
    }
    std::error_code ec;
    fs::create_directories(fs::path(out) / "hits", ec);
    Script s;
    s.out = fs::absolute(out).string();
    game = fs::absolute(game).string();

    std::string folder = PV_MakeGameCopy(game, s.error);
    if (folder.empty()) {
        std::fprintf(stderr, "preview: %s\n", s.error.c_str());
        return 1;
    }
    bool ok = PV_Startup(scale) || s.Fail("the game did not start (see its log)");
    ok = ok && m_firstRunScreens(s) && m_timetrialScreens(s) && m_strategyScreens(s);
    PV_Shutdown();
    // A picture can look right while the game complained: its errors count as failures too.
    std::ifstream log(fs::path(folder) / "Mervane.log");
    std::string logText, line;
    int complaints = 0;
    while (std::getline(log, line)) {
        logText += line + "\n";
        if (line.rfind("ERROR ", 0) == 0 || line.rfind("WARNING ", 0) == 0) {
            std::fprintf(stderr, "preview: the game logged: %s\n", line.c_str());
            complaints++;
        }
    }
    if (ok && complaints > 0) ok = s.Fail("the game logged errors or warnings");
    if (!ok) std::fprintf(stderr, "preview: %s; the game's log:\n%s", s.error.c_str(), logText.c_str());
    fs::current_path(game, ec);
    PV_RemoveGameCopy(folder);
    if (!ok) return 1;
    std::printf("preview: %d pictures in %s\n", s.shots, s.out.c_str());
    return 0;
}
