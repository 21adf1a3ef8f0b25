/*
 * Holds a file from a forked process, so the layer meets a holder its own table does not list, and
 * looks up this process's mappings.
 */
#include "tests/files/OtherProgram.h"

#include <fstream>
#include <sstream>

#include "platform/PL_File.h"
#include "tests/support/ForkedProgram.h"

// A forked copy of this process, which holds the file until killed.
OtherProgram OtherProgramHolds(const char* path, uint32_t access) {
    const pid_t holder = HeldByAnotherProgram(
        [&] { return PL_OpenFile(path, access, PL_OPEN_EXISTING) != PL_INVALID_FILE; });
    return holder > 0 ? OtherProgram{true, holder} : OtherProgram{};
}

void Release(OtherProgram& program) {
    if (program.holds) EndOtherProgram(pid_t(program.id));
    // Clearing it makes a second release do nothing.
    program = OtherProgram{};
}

bool ProcessMaps(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream s;
    s << maps.rdbuf();
    // Each line starts with addresses and permissions, so the path is searched for within the
    // text.
    return s.str().find(path) != std::string::npos;
}
