#pragma once
// Another program on the machine, played by a forked child of the test.
#include <sys/types.h>

#include <functional>

// A child that does what take does (open a file, take a lock) and holds what it took until
// ended; -1 when take failed.
pid_t HeldByAnotherProgram(const std::function<bool()>& take);
void EndOtherProgram(pid_t holder);
