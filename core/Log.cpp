/*
 * Formats log lines into one shared buffer and sends them to the debugger output, the log file or
 * a text kept for a closing message box. LOG_Open sets flags that join those of later LOG_Write
 * calls, creates the file and writes the first line; LOG_Close shows the kept text, writes the
 * totals and closes the file. The counters and the last class feed those totals and the box's
 * caption. This is plain static state without a lock, so calls must not overlap.
 */
#include "core/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Box.h"
#include "platform/PL_File.h"
#include "platform/PL_System.h"

namespace {
const size_t LINE_SIZE = 104;

char m_fileName[LINE_SIZE];
char m_filePath[4096];
FILE* m_file = nullptr;
bool m_open = false;
uint32_t m_defaultFlags = 0;
bool m_verbose = false;
int32_t m_messages = 0;
int32_t m_warnings = 0;
int32_t m_errors = 0;
uint32_t m_lastClass = 0;
char m_keptText[LINE_SIZE];
char m_line[LINE_SIZE];
PL_Window* m_owner = nullptr;
// The debugger output's last line was a warning or an error still without its line end:
// a piece without a class of its own goes on with it.
bool m_problemOpen = false;

// Formats after the prefix. A line that does not fit is cut, and keeps its line end
// so the next line still starts on a line of its own.
void m_logFormatAfter(size_t prefixLength, const char* format, va_list args) {
    va_list copy;
    // Works on a copy because LOG_Write may format the same arguments twice, once for the debugger
    // and once for the file, and vsnprintf uses up the va_list it is given.
    va_copy(copy, args);
    int length = vsnprintf(m_line + prefixLength, LINE_SIZE - prefixLength, format, copy);
    va_end(copy);
    size_t formatLength = std::strlen(format);
    bool cut = length >= 0 && static_cast<size_t>(length) >= LINE_SIZE - prefixLength;
    // After the 6 characters of the ERROR prefix vsnprintf has 98 bytes and stores at most 97
    // characters; the last of them, at index 102, becomes the line end, and index 103 keeps the
    // terminator.
    if (cut && formatLength > 0 && format[formatLength - 1] == '\n') m_line[LINE_SIZE - 2] = '\n';
}
}  // namespace

void LOG_SetFileName(const char* name) { snprintf(m_fileName, sizeof m_fileName, "%s", name ? name : ""); }

void LOG_Open(uint32_t flags) {
    if (m_open) return;
    m_defaultFlags = flags;
    m_verbose = (flags & LOG_VERBOSE_MODE) != 0;
    std::remove("Debug.txt");
    std::remove("Log.txt");
    // Never waits on a FIFO put in the log's place.
    const char* name = m_fileName[0] ? m_fileName : "Log.txt";
    // Nor written through a link: one planted at its name would have another file emptied.
    bool replacedLink = false;
    m_file = PL_CreateTextFile(name, &replacedLink);
    if (!m_file || !PL_GetFullPath(name, m_filePath, sizeof m_filePath)) m_filePath[0] = '\0';
    PL_LocalTime t = PL_GetLocalTime();
    LOG_Write(LOG_MESSAGE | LOG_FILE, "log file created %02d/%02d/%02d %02d:%02d:%02d mode:%s\n", t.month, t.day,
              t.year % 100, t.hour, t.minute, t.second, m_verbose ? "verbose" : "normal");
    if (replacedLink)
        LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" was a symbolic link: replaced by a file of its own\n", name);
    // Set last: LOG_Write does not look at m_open, so the opening lines above get through already.
    m_open = true;
}

void LOG_Write(uint32_t flags, const char* format, ...) {
    if ((flags & LOG_VERBOSE) && !m_verbose) return;
    flags |= m_defaultFlags;
    if (flags & LOG_BEEP) PL_PlaySystemSound("SystemExclamation");
    size_t prefix = 0;
    m_line[0] = '\0';
    if (flags & LOG_MESSAGE) {
        ++m_messages;
        m_lastClass = LOG_MESSAGE;
    }
    if (flags & LOG_WARNING) {
        std::strcpy(m_line, "WARNING ");
        prefix = 8;
        ++m_warnings;
        m_lastClass = LOG_WARNING;
    }
    if (flags & LOG_ERROR) {
        // A line flagged as both warning and error counts in both totals, but this prefix
        // overwrites the earlier one and the last class is the error.
        std::strcpy(m_line, "ERROR ");
        prefix = 6;
        ++m_errors;
        m_lastClass = LOG_ERROR;
    }
    va_list args;
    va_start(args, format);
    if (flags & LOG_MSGBOX) {
        // Text for the box is kept without a prefix and goes nowhere else; a later one replaces
        // it, so LOG_Close shows the last.
        vsnprintf(m_keptText, sizeof m_keptText, format, args);
        va_end(args);
        return;
    }
    if (flags & LOG_DEBUGGER) {
        m_logFormatAfter(prefix, format, args);
        const bool classed = (flags & (LOG_MESSAGE | LOG_WARNING | LOG_ERROR)) != 0;
        const bool problem = classed ? (flags & (LOG_WARNING | LOG_ERROR)) != 0 : m_problemOpen;
        PL_DebugOutput(m_line, problem);
        const size_t length = std::strlen(m_line);
        m_problemOpen = problem && (length == 0 || m_line[length - 1] != '\n');
    }
    if (flags & LOG_FILE) {
        m_logFormatAfter(prefix, format, args);
        if (m_file) {
            std::fputs(m_line, m_file);
            std::fflush(m_file);
        }
    }
    va_end(args);
}

void LOG_WriteLong(uint32_t classFlags, const char* text) {
    const int kPiece = 64;
    bool first = true;
    for (const char* line = text; line && *line;) {
        const char* end = std::strchr(line, '\n');
        const int length = int(end ? end - line : std::strlen(line));
        // The at == 0 test lets an empty line through once, so an empty first line still counts
        // its class. A line of 150 characters goes out as pieces of 64, 64 and 22, which fit the
        // 104-byte buffer even with a prefix.
        for (int at = 0; at < length || at == 0; at += kPiece, first = false)
            LOG_Write((first ? classFlags : 0) | LOG_FILE, "%.*s", std::min(kPiece, length - at), line + at);
        LOG_Write(LOG_FILE, "\n");
        line = end ? end + 1 : line + length;
    }
}

void LOG_SetOwnerWindow(PL_Window* window) { m_owner = window; }

void LOG_Close() {
    if (!m_open) return;
    m_open = false;
    if (m_keptText[0]) {
        const char* caption = nullptr;
        if (m_lastClass == LOG_ERROR) caption = "Error";
        else if (m_lastClass == LOG_WARNING) caption = "Warning";
        else if (m_lastClass == LOG_MESSAGE) caption = "Message";
        BOX_Show(m_owner, m_keptText, caption);
    }
    // One is added for the closing line itself, which LOG_Write counts as a message only after
    // these figures are taken: with 3 messages so far it reads M:4.
    int32_t messages = m_messages + 1, warnings = m_warnings, errors = m_errors;
    LOG_Write(LOG_MESSAGE | LOG_FILE, "M:%d W:%d E:%d\n", messages, warnings, errors);
    PL_CloseTextFile(m_file);
    m_file = nullptr;
}

LOG_Counts LOG_GetCounts() { return LOG_Counts{m_messages, m_warnings, m_errors, m_lastClass}; }
bool LOG_IsOpen() { return m_open; }
const char* LOG_GetKeptText() { return m_keptText; }
const char* LOG_GetFilePath() { return m_filePath; }
