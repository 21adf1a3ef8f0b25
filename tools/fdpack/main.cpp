// fdpack: writes a data archive from (stored path, source file) pairs.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/lib/FdPack.h"

namespace {
// Returns 2, so that a wrong command line can be told from failed work, which ends with 1.
int usage() {
    fprintf(stderr,
            "usage: fdpack ARCHIVE [-l LISTFILE]... [STORED_PATH SOURCE_FILE]...\n"
            "  Writes ARCHIVE with one entry per pair, in the order given.\n"
            "  A list file holds one \"STORED_PATH<TAB>SOURCE_FILE\" per line; '#' starts a comment line.\n"
            "  Stored paths are relative and backslash-separated, e.g. .\\Data\\Diff.dat\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    // A leading dash is refused as the archive name, so "fdpack -l list.txt" does not create an
    // archive called "-l".
    if (argc < 2 || argv[1][0] == '-') return usage();
    std::vector<FdSource> sources;
    std::string error;
    for (int i = 2; i < argc; ++i) {
        // Lists and pairs may be mixed; both are appended as they come, which keeps the entries in
        // command-line order.
        if (strcmp(argv[i], "-l") == 0) {
            if (i + 1 >= argc) return usage();
            std::vector<FdSource> listed;
            if (!FDP_ReadList(argv[++i], listed, &error)) {
                fprintf(stderr, "fdpack: %s\n", error.c_str());
                return 1;
            }
            sources.insert(sources.end(), listed.begin(), listed.end());
        } else {
            if (i + 1 >= argc) return usage();
            sources.push_back({argv[i], argv[i + 1]});
            // Steps over the source file, and the loop's own increment then reaches the next pair.
            ++i;
        }
    }
    if (!FDP_PackFiles(argv[1], sources, &error)) {
        fprintf(stderr, "fdpack: %s\n", error.c_str());
        return 1;
    }
    printf("fdpack: %s written with %zu entries\n", argv[1], sources.size());
    return 0;
}
