// Whether JPEG data are whole: the markers from start of image to end of
// image, each segment within the data, and the compressed data of every scan
// ending in a marker. The Imaging Component decodes a file that ends too soon
// into a picture whose missing part is grey, and says nothing; this is how
// such data are refused instead.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vcl_win32 {

// Empty when the data are whole; else what is wrong, for a message.
std::string jpeg_structure_problem(std::span<const std::uint8_t> data);

}  // namespace vcl_win32
