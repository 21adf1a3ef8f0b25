#pragma once
// The process-wide log: one entry point whose flag bits say where a line goes,
// what class it has and whether it waits for the closing message box.
#include <cstdint>

struct PL_Window;

enum : uint32_t {
    LOG_VERBOSE_MODE = 0x001,
    LOG_FILE = 0x002,
    LOG_MSGBOX = 0x004,
    LOG_DEBUGGER = 0x010,
    LOG_VERBOSE = 0x020,
    LOG_WARNING = 0x080,
    LOG_MESSAGE = 0x100,
    LOG_ERROR = 0x200,
    LOG_BEEP = 0x400,
};

void LOG_SetFileName(const char* name);
void LOG_Open(uint32_t flags);
// The formats are C99's on every system; mingw-w64 calls that check gnu_printf.
#ifdef __MINGW32__
#define LOG_FORMAT_CHECK gnu_printf
#else
#define LOG_FORMAT_CHECK printf
#endif
void LOG_Write(uint32_t flags, const char* format, ...) __attribute__((format(LOG_FORMAT_CHECK, 2, 3)));
// Text of any length to the log file, never cut: line by line, each in pieces that make up
// one line of the file; the class (LOG_ERROR …) counts once, for the first line.
void LOG_WriteLong(uint32_t classFlags, const char* text);
void LOG_SetOwnerWindow(PL_Window* window);
void LOG_Close();

struct LOG_Counts {
    int32_t messages, warnings, errors;
    uint32_t lastClass;
};
LOG_Counts LOG_GetCounts();
bool LOG_IsOpen();
const char* LOG_GetKeptText();
// The full path of the log file opened last; empty when it could not be opened.
const char* LOG_GetFilePath();
