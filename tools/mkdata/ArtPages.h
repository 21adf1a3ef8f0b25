// Text pages (help, credits, welcome) laid out from a small markup:
//   = Title            page title with an ornament
//   == Heading         gold heading
//   @look,look text    block pictures with their text beside them
//   > key | text       a key in a gold box with its meaning
//   - text             bullet
//   text lines         a paragraph; a blank line ends it
#pragma once

#include "tools/mkdata/ArtKit.h"

#include <string>

// Fails (with a message) when the text does not fit the page.
bool ART_Page(int width, int height, const std::string& markup, const std::string& footer,
              Picture& out, std::string& error);
