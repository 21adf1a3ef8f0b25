/*
 * Creates a FIFO, failing if the path exists, and later recognises it.
 */
#include "tests/support/NonFile.h"

#include <sys/stat.h>

#include <filesystem>

bool MakeNonFile(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }
bool IsNonFile(const std::string& path) { return std::filesystem::is_fifo(path); }
