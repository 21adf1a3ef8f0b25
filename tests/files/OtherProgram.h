#pragma once
// Another program holding a file open as the game's file layer would open it, and the
// mappings of this process, each as the system tells them.
#include <cstdint>
#include <string>

struct OtherProgram {
    bool holds = false;
    intptr_t id = 0;  // the program's process or its handle of the file
};
// It opens the file with the layer's access bits and keeps it open until released.
OtherProgram OtherProgramHolds(const char* path, uint32_t access);
void Release(OtherProgram& program);

// Whether this process maps the file at that absolute path.
bool ProcessMaps(const std::string& path);
