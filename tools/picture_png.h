// The picture of the pointer's path as a PNG image, drawn from the same
// layout as the SVG. Where the build has no PNG drawing (Windows) there is
// none, and png_pictures_available() says so before anything is read.
#pragma once

#include "tools/picture_layout.h"
#include "tools/trace_picture.h"

#include <optional>
#include <string>

bool png_pictures_available();

// The PNG file's bytes, or nothing with the reason in `error`.
std::optional<std::string> png_picture(const TracePicture& picture, const PictureLayout& layout, std::string& error);
