#pragma once
// Inside the platform layer only: the reason PL_GetFolderError gives.
#include <string>

void PL_SetFolderError(const std::string& text);
// "the folder "<folder>" <what>: <reason>", and false.
bool PL_FailFolder(const char* what, const std::string& folder, const char* reason);
