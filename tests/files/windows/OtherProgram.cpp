#include "tests/files/OtherProgram.h"

#include <windows.h>
#include <psapi.h>

#include <filesystem>

#include "platform/PL_File.h"

// The system's own open, with the share another copy of the game asks for (readers share
// with readers, a writer is alone): the layer's table knows nothing of it, as of another program.
OtherProgram OtherProgramHolds(const char* path, uint32_t access) {
    const DWORD share = (access & PL_FILE_WRITE) ? 0 : FILE_SHARE_READ;
    HANDLE file = CreateFileW(std::filesystem::u8path(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return OtherProgram{};
    return OtherProgram{true, reinterpret_cast<intptr_t>(file)};
}

void Release(OtherProgram& program) {
    if (!program.holds) return;
    CloseHandle(reinterpret_cast<HANDLE>(program.id));
    program = OtherProgram{};
}

// Every view of a file in the address space, named by the file it maps.
bool ProcessMaps(const std::string& path) {
    const std::wstring leaf = std::filesystem::u8path(path).filename().wstring();
    MEMORY_BASIC_INFORMATION region;
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.Type != MEM_MAPPED) continue;
        wchar_t name[MAX_PATH];
        const DWORD length = GetMappedFileNameW(GetCurrentProcess(), region.BaseAddress, name, MAX_PATH);
        const std::wstring mapped(name, length);
        if (mapped.size() >= leaf.size() && mapped.compare(mapped.size() - leaf.size(), leaf.size(), leaf) == 0)
            return true;
    }
    return false;
}
