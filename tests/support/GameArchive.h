#pragma once
// A small but complete game archive written by the tools library: the eleven
// screens with every control the game wires, the board's block and board
// pictures and sounds, the font, the name-entry sounds and a difficulty table.
// Pictures are tiny solid squares; every control has its own spot on screen
// (x 600 … 800, where the board never is), so a click reaches exactly one.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/FdPack.h"

struct GameArchiveOptions {
    int32_t timeLimit = 100;  // seconds of every level
    int32_t moves = 100;      // move budget (and scramble length) of every level
    bool difficultyTable = true;
    // Panels left out of the archive, by name ("HelpPanel"), to make loading fail.
    std::vector<std::string> missingPanels;
    // Entries whose bytes are replaced, by file name ("MainPanel.pnl"), to make loading fail.
    std::vector<std::pair<std::string, std::string>> replacedEntries;
};

// The entries, for a caller that adds or replaces some; false with error filled when a writer refuses.
bool GA_Entries(const GameArchiveOptions& options, std::vector<FdEntry>& entries, std::string* error = nullptr);
// Writes the archive to path.
bool GA_WriteArchive(const std::string& path, const GameArchiveOptions& options = GameArchiveOptions(),
                     std::string* error = nullptr);
