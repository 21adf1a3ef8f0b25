#pragma once
// The art sets the game ships, one archive each: the main archive holds every entry at 1×,
// the others the same pictures drawn at their scale. The build, the loader, the package and
// the tests all read this table; a new scale is one more line.
#include <cstdint>

struct FD_ArtSet {
    int32_t scale;
    const char* archive;  // beside the program, or in the installed data folder
};

inline constexpr FD_ArtSet FD_ART_SETS[] = {
    {1, "Mervane.fd"},
    {2, "Mervane-2x.fd"},
    {3, "Mervane-3x.fd"},
    {4, "Mervane-4x.fd"},
};
inline constexpr int32_t FD_ART_SET_COUNT = int32_t(sizeof FD_ART_SETS / sizeof FD_ART_SETS[0]);

// The archive of a scale, null for a scale the game has no set of.
inline constexpr const char* FD_GetArtSetArchive(int32_t scale) {
    return scale >= 1 && scale <= FD_ART_SET_COUNT ? FD_ART_SETS[scale - 1].archive : nullptr;
}

namespace fd_art_sets {
inline constexpr bool IsInScaleOrder() {
    for (int32_t i = 0; i < FD_ART_SET_COUNT; ++i)
        if (FD_ART_SETS[i].scale != i + 1) return false;
    return true;
}
static_assert(IsInScaleOrder(), "a set's scale is its line's number: 1, 2, 3 ...");
}  // namespace fd_art_sets
