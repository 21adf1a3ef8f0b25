#pragma once
// How alike two pictures of one screen are at different sizes, and how sharp
// each is: pictures as rows of pixels of 3 (RGB) or 4 (RGBA) bytes.
#include <cstdint>
#include <vector>

struct SharpPicture {
    int width = 0, height = 0, channels = 4;
    std::vector<uint8_t> pixels;
};

// Each pixel of the result is the average of the part of the picture under it
// (a box filter; the sizes need not divide). Alpha is left out: the result has 3 channels.
SharpPicture SH_BoxDown(const SharpPicture& p, int width, int height);
// Mean of |a − b| over every red, green and blue value; the pictures have one size.
double SH_MeanDifference(const SharpPicture& a, const SharpPicture& b);
// The steepest edges: the grey-level step to the right or lower neighbour, whichever is
// larger, taken at each pixel; the value that only the steepest 1 % of pixels exceed.
// A picture of a screen drawn n times larger has n times as many pixels along each
// edge but n × n as many in all: its share is 1 % / n, so the same edges are counted
// (at 1 % a sharp 3× picture would be judged by the flat insides of its shapes).
double SH_SteepestEdges(const SharpPicture& p, double drawnScale = 1.0);
// The part x, y, width, height of a picture.
SharpPicture SH_Crop(const SharpPicture& p, int x, int y, int width, int height);
