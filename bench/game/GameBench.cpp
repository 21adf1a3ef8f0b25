// Level set-up and the completion test, the two rule paths with real work in them.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Clock.h"
#include "game/GameState.h"
#include "tools/lib/DiffTable.h"

namespace {
// A table that hardens with the level: more specials, less time, a longer budget.
void InstallBenchTable() {
    std::vector<DiffRecord> records(100);
    for (int i = 0; i < 100; i++) {
        int level = i + 1;
        DiffRecord& r = records[i];
        r.colour[0] = 25;
        r.colour[1] = 25;
        r.colour[2] = 25;
        r.colour[3] = 25;
        r.blockers = level / 12;
        r.stopers = level / 15;
        r.rotors = level / 25;
        r.tinters = level / 30;
        r.time = 240 - level;
        r.moves = 20 + level;
    }
    std::vector<uint8_t> bytes;
    DT_WriteTable(records, bytes);
    GM_SetDifficultyTable(bytes.data(), bytes.size());
}

void NewGame(int32_t mode) {
    GM_StopLevelClock();
    GM_Reset();
    GM_SetMode(mode);
    GM_StartGame();
}

void BM_StartLevel(benchmark::State& state) {
    InstallBenchTable();
    int32_t level = static_cast<int32_t>(state.range(0));
    int32_t mode = static_cast<int32_t>(state.range(1));
    uint32_t ticks = 1;
    for (auto _ : state) {
        NewGame(mode);
        CLK_SetTicks(ticks++);
        GM_StartLevel(level);
        benchmark::DoNotOptimize(GM_GetState().cells.cell[0]);
    }
}
BENCHMARK(BM_StartLevel)->ArgNames({"level", "mode"})->ArgsProduct({{10, 50, 100}, {MODE_TIMETRIAL, MODE_STRATEGY}});

void BM_CheckLevelComplete(benchmark::State& state) {
    InstallBenchTable();
    NewGame(MODE_TIMETRIAL);
    CLK_SetTicks(12345);
    GM_StartLevel(50);
    GM_StartLevelClock();
    for (auto _ : state) {
        GM_CheckLevelComplete();
        benchmark::DoNotOptimize(GM_IsLevelComplete());
    }
}
BENCHMARK(BM_CheckLevelComplete);

// The worst case of the test: a solved board, every colour filled completely.
void BM_CheckLevelCompleteSolved(benchmark::State& state) {
    NewGame(MODE_TIMETRIAL);
    CellGrid grid{};
    for (int i = 0; i < 100; i++) grid.cell[i] = i / 25 + 1;
    GM_SetCells(grid);
    for (auto _ : state) {
        GM_CheckLevelComplete();
        benchmark::DoNotOptimize(GM_IsLevelComplete());
    }
}
BENCHMARK(BM_CheckLevelCompleteSolved);
}  // namespace

BENCHMARK_MAIN();
