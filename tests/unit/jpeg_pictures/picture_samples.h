// The program's three pictures (resources/*.jpg) as libjpeg decodes them:
// their sizes and the colour at a few points, for the tests of each
// platform's decoder. The points lie where the drawing is flat (background,
// filled shapes, the floor), so that decoders which round differently agree;
// the two workbench pictures are mirror images, so that a picture decoded
// flipped or upside down shows at once.
#pragma once

#include <cstdint>
#include <vector>

struct PictureSample {
    int x, y;
    std::uint8_t red, green, blue;
};

struct PictureSamples {
    const char* file;  // in resources/
    int width, height;
    bool progressive;
    std::vector<PictureSample> samples;
};

// How far another decoder may stray from libjpeg's value, per colour.
constexpr int kSampleTolerance = 8;

inline const std::vector<PictureSamples>& program_pictures() {
    static const std::vector<PictureSamples> pictures = {
        {"workbench.jpg",
         104,
         69,
         true,
         {{2, 2, 255, 255, 255},       // background
          {36, 8, 0, 0, 0},            // the cap
          {67, 8, 251, 251, 251},      // the wall, where the mirrored cap is
          {28, 66, 100, 100, 100},     // floor under the back shoe
          {35, 44, 104, 104, 104},     // hem of the apron
          {100, 68, 255, 255, 255}}},  // bottom right corner
        {"workbench-mirrored.jpg",
         104,
         69,
         true,
         {{2, 2, 255, 255, 255},
          {36, 8, 251, 251, 251},
          {67, 8, 0, 0, 0},
          {75, 66, 100, 100, 100},
          {23, 60, 255, 255, 255},
          {101, 2, 255, 255, 255}}},
        {"mouse.jpg",
         32,
         32,
         false,
         {{2, 2, 255, 255, 255},      // background
          {24, 0, 60, 60, 60},        // the cord at the top edge
          {16, 16, 43, 44, 49},       // where the button lines meet
          {11, 12, 253, 252, 255},    // highlight on the left button
          {10, 20, 231, 232, 236},    // light side of the body
          {21, 20, 192, 192, 200},    // shaded side of the body
          {16, 30, 133, 134, 136},    // bottom edge of the body
          {30, 30, 255, 255, 255}}},  // bottom right corner
    };
    return pictures;
}
