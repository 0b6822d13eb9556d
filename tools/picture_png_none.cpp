/*
 * Takes the place of the drawing code: png_picture fails at once with a reason.
 */
#include "tools/picture_png.h"

bool png_pictures_available() { return false; }

std::optional<std::string> png_picture(const TracePicture&, const PictureLayout&, std::string& error) {
    error = "this build of penrelay-trace draws no PNG pictures";
    return std::nullopt;
}
