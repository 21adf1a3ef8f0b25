/*
 * Measures pictures held as rows of packed pixels. SH_BoxDown brings a larger picture to the size
 * of a smaller one, after which SH_MeanDifference can compare the two, since it needs equal sizes.
 * SH_SteepestEdges works on one picture alone, through Grey. None of the measures reads alpha;
 * only SH_Crop carries it along. The functions share no state and leave their inputs as they were.
 */
#include "tests/support/Sharpness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

double Grey(const SharpPicture& p, int x, int y) {
    const uint8_t* c = &p.pixels[(size_t(y) * p.width + x) * p.channels];
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

}  // namespace

SharpPicture SH_BoxDown(const SharpPicture& p, int width, int height) {
    SharpPicture out{width, height, 3, std::vector<uint8_t>(size_t(width) * height * 3)};
    const double sx = double(p.width) / width, sy = double(p.height) / height;
    for (int y = 0; y < height; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double sum[3] = {0, 0, 0}, area = 0;
            for (int py = int(y0); py < int(std::ceil(y1)) && py < p.height; ++py) {
                // The weight is the overlap of source and result pixel. From 3 wide to 2, sx is
                // 1.5: result pixel 0 takes all of source pixel 0 and half of pixel 1, and with
                // equal heights area is 1.5.
                const double wy = std::min(y1, py + 1.0) - std::max(y0, double(py));
                for (int px = int(x0); px < int(std::ceil(x1)) && px < p.width; ++px) {
                    const double w = wy * (std::min(x1, px + 1.0) - std::max(x0, double(px)));
                    const uint8_t* c = &p.pixels[(size_t(py) * p.width + px) * p.channels];
                    for (int k = 0; k < 3; ++k) sum[k] += w * c[k];
                    area += w;
                }
            }
            for (int k = 0; k < 3; ++k)
                out.pixels[(size_t(y) * width + x) * 3 + k] = uint8_t(std::lround(sum[k] / area));
        }
    }
    return out;
}

double SH_MeanDifference(const SharpPicture& a, const SharpPicture& b) {
    // 255 is the largest mean there can be, so pictures that cannot be compared count as wholly
    // different.
    if (a.width != b.width || a.height != b.height || a.width == 0) return 255;
    double sum = 0;
    for (size_t i = 0; i < size_t(a.width) * a.height; ++i)
        for (int k = 0; k < 3; ++k)
            sum += std::abs(int(a.pixels[i * a.channels + k]) - int(b.pixels[i * b.channels + k]));
    return sum / (double(a.width) * a.height * 3);
}

double SH_SteepestEdges(const SharpPicture& p, double drawnScale) {
    if (p.width < 2 || p.height < 2) return 0;
    std::vector<double> steps;
    steps.reserve(size_t(p.width - 1) * (p.height - 1));
    for (int y = 0; y + 1 < p.height; ++y)
        for (int x = 0; x + 1 < p.width; ++x) {
            const double here = Grey(p, x, y);
            steps.push_back(std::max(std::abs(Grey(p, x + 1, y) - here), std::abs(Grey(p, x, y + 1) - here)));
        }
    // Of 1000 steps at scale 1, ten lie above index 989; at scale 3 only three lie above index
    // 996.
    const size_t at = steps.size() - 1 - size_t(double(steps.size()) / (100.0 * drawnScale));
    std::nth_element(steps.begin(), steps.begin() + long(at), steps.end());
    return steps[at];
}

// The rectangle must lie inside the picture; nothing is clipped.
SharpPicture SH_Crop(const SharpPicture& p, int x, int y, int width, int height) {
    SharpPicture out{width, height, p.channels, std::vector<uint8_t>(size_t(width) * height * p.channels)};
    for (int row = 0; row < height; ++row)
        std::copy_n(&p.pixels[(size_t(y + row) * p.width + x) * p.channels], size_t(width) * p.channels,
                    &out.pixels[size_t(row) * width * p.channels]);
    return out;
}
