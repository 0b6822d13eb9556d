// Where everything goes in a picture of the pointer's path, and how each
// kind of stretch looks: the one description that the SVG and the PNG are
// both drawn from.
//
// The path is drawn in its own pixels inside a view box that is its extent
// with Margin on every side, shown one to one unless it is larger than
// LargestSide (then shrunk to fit); below it, the caption.
#pragma once

#include "tools/trace_picture.h"

#include <cstdint>
#include <string>

struct PenLook {
    std::uint8_t red, green, blue;
    double width;      // display pixels
    double dash;       // display pixels of a dash and of a gap; 0: solid
    const char* name;  // the class of its path in the SVG
};

const PenLook& pen_look(PenButtons buttons);
// The ring at the start of the path.
const PenLook& start_look();

struct PictureLayout {
    static constexpr std::int64_t Margin = 16;   // path pixels around the extent
    static constexpr double LargestSide = 1600;  // display pixels of the drawing
    static constexpr double CaptionHeight = 24;  // display pixels under the drawing
    static constexpr double CaptionFontSize = 12;

    // The view box, in path pixels.
    std::int64_t viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    double scale = 1;  // display pixels per path pixel
    // The drawing in the picture, display pixels.
    double drawingX = 0, drawingWidth = 0, drawingHeight = 0;
    // The whole picture, display pixels.
    int width = 0, height = 0;
    double captionX = 0, captionBaseline = 0;
    std::string caption;
    double startRadius = 0;  // display pixels

    // Path pixels for a length of display pixels.
    double path_length(double display) const { return display / scale; }
};

// `factor` is the scaling factor the movements were multiplied by.
PictureLayout lay_out_picture(const TracePicture& picture, std::int32_t factor);
