// The whole data build: layout, art, font, sounds and difficulty table into
// the archives, the icon and the loose panel files.
#pragma once

#include <string>

struct DataBuildOptions {
  std::string dataDir;     // the sources (data/)
  std::string fontDir;     // folder with the DejaVu fonts
  std::string gameDir;     // the game folder that receives the results
  std::string pictureDir;  // optional: every picture also saved here
  std::string iconDir;     // optional: the emblem by size, laid out as an icon theme
};

// Mervane.fd holds everything at 1×; Mervane-2x.fd and Mervane-3x.fd the same
// pictures under the same names, drawn at two and three times their size.
enum { DB_LARGEST_SCALE = 3 };
const char* DB_ArchiveName(int scale);

bool DB_Build(const DataBuildOptions& options, std::string& error);
