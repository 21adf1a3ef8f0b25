// mkdata: builds the game's data from the sources in data/.
//   mkdata --data DIR --fonts DIR --out GAMEDIR [--pictures DIR] [--icons DIR]
// Writes GAMEDIR/Mervane.fd, its pictures at 2× and 3× in GAMEDIR/Mervane-2x.fd
// and GAMEDIR/Mervane-3x.fd, GAMEDIR/Mervane.ico and loose copies of the panel
// files at their stored paths; --pictures also saves every picture as a plain
// PNG file for looking at (the larger ones in its 2x/ and 3x/), --icons the emblem at the sizes of
// a desktop icon theme (DIR/hicolor/<n>x<n>/apps/mervane.png).
#include "tools/mkdata/DataBuild.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  DataBuildOptions o;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--data")) o.dataDir = argv[i + 1];
    else if (!std::strcmp(argv[i], "--fonts")) o.fontDir = argv[i + 1];
    else if (!std::strcmp(argv[i], "--out")) o.gameDir = argv[i + 1];
    else if (!std::strcmp(argv[i], "--pictures")) o.pictureDir = argv[i + 1];
    else if (!std::strcmp(argv[i], "--icons")) o.iconDir = argv[i + 1];
    else {
      std::fprintf(stderr, "mkdata: unknown option %s\n", argv[i]);
      return 1;
    }
  }
  if (o.dataDir.empty() || o.fontDir.empty() || o.gameDir.empty()) {
    std::fprintf(stderr,
                 "usage: mkdata --data DIR --fonts DIR --out GAMEDIR [--pictures DIR] [--icons DIR]\n");
    return 1;
  }
  std::string error;
  if (!DB_Build(o, error)) {
    std::fprintf(stderr, "mkdata: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
