#pragma once
#include <string>

#include "core/Log.h"

// Opens the log in the current folder, keeps message boxes from showing,
// and collects what reaches the debugger output while it lives.
class LogCapture {
public:
    explicit LogCapture(uint32_t openFlags = LOG_DEBUGGER, const char* fileName = "Test.log");
    ~LogCapture();
    // Closes the log and returns the debugger output seen so far.
    std::string close();
    std::string debugger();

private:
    bool m_capturing = true;
    std::string m_debugger;
};

// Everything between the log's first line and its count line.
std::string LOG_Body(const std::string& fileText);
