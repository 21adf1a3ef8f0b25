#pragma once
// Something in a game file's place that is no regular file: a FIFO on Linux (an open
// for reading would wait for a writer forever), a folder on Windows.
#include <string>

bool MakeNonFile(const std::string& path);
// It is still there, as it was made.
bool IsNonFile(const std::string& path);
