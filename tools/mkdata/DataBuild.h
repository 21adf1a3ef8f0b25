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

// One archive per art set of files/FS_ArtSets.h: the first holds everything at 1×, the
// others the same pictures under the same names, drawn at their scale.
bool DB_Build(const DataBuildOptions& options, std::string& error);
