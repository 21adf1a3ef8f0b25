#pragma once
// A message box's text laid out for the screen: lines wrapped at spaces, and a word
// too long for a line (a deep folder's path) shortened in its middle, so the box
// stays narrower than the screen and the reason after the path can be read.
#include <string>

std::string PL_FitBoxText(const std::string& text);
