#pragma once
// Inside the Windows files only: the game's paths and texts are UTF-8, the system's
// calls take UTF-16; these convert, backslashes and all.
#include <string>

std::wstring PL_Wide(const std::string& utf8);
std::string PL_Utf8(const std::wstring& wide);
// The system's words for an error code, without the closing full stop and line end.
std::string PL_SystemErrorText(unsigned long error);
