/*
 * Runs a log between construction and close while standard error is captured, and keeps the
 * captured text so that it can be asked for repeatedly.
 */
#include "LogCapture.h"

#include <gtest/gtest.h>

#include "platform/PL_System.h"
#include "platform/PL_SystemAccess.h"

LogCapture::LogCapture(uint32_t openFlags, const char* fileName) {
    PL_SetMessageBoxRecordOnly(true);
    testing::internal::CaptureStderr();
    LOG_SetFileName(fileName);
    LOG_Open(openFlags);
}

LogCapture::~LogCapture() { close(); }

std::string LogCapture::close() {
    LOG_Close();
    return debugger();
}

std::string LogCapture::debugger() {
    // Fetching the captured text ends the capture, so it is done once.
    if (m_capturing) {
        m_debugger = testing::internal::GetCapturedStderr();
        m_capturing = false;
    }
    return m_debugger;
}

std::string LOG_Body(const std::string& fileText) {
    size_t first = fileText.find('\n');
    size_t last = fileText.rfind("M:");
    // A text without both marks comes back whole.
    if (first == std::string::npos || last == std::string::npos || last < first) return fileText;
    return fileText.substr(first + 1, last - first - 1);
}
