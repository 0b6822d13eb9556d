// The picture of the pointer's path as an SVG document: one <path> for each
// stretch (class "left", "right", "both" for the strokes, "move" for the
// moves without a button), a circle at the start, and the caption; the
// drawing is the <svg id="drawing"> whose view box is the path's extent with
// the margin.
#pragma once

#include "tools/picture_layout.h"
#include "tools/trace_picture.h"

#include <string>

std::string svg_picture(const TracePicture& picture, const PictureLayout& layout);
