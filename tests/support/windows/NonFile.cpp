/*
 * Creates a folder, reading the path as UTF-8; an existing folder gives false.
 */
#include "tests/support/NonFile.h"

#include <filesystem>

bool MakeNonFile(const std::string& path) { return std::filesystem::create_directory(std::filesystem::u8path(path)); }
bool IsNonFile(const std::string& path) { return std::filesystem::is_directory(std::filesystem::u8path(path)); }
