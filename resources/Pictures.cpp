/*
 * Pairs each image embedded in the program with a file name and its byte count, so that pictures
 * are had without reading a file.
 */
#include "resources/Pictures.h"

#include <cstddef>
#include <cstdint>

// Declared without a length, these arrays have no sizeof here, so each comes with its size as a
// separate constant that must be passed along with it.
extern const std::uint8_t embedded_mouse_jpg[];
extern const std::size_t embedded_mouse_jpg_size;
extern const std::uint8_t embedded_workbench_jpg[];
extern const std::size_t embedded_workbench_jpg_size;
extern const std::uint8_t embedded_workbench_mirrored_jpg[];
extern const std::size_t embedded_workbench_mirrored_jpg_size;
extern const std::uint8_t embedded_penrelay_png[];
extern const std::size_t embedded_penrelay_png_size;

TPictureData mouse_picture() { return {"mouse.jpg", {embedded_mouse_jpg, embedded_mouse_jpg_size}}; }

TPictureData workbench_picture() { return {"workbench.jpg", {embedded_workbench_jpg, embedded_workbench_jpg_size}}; }

TPictureData workbench_mirrored_picture() {
    return {"workbench-mirrored.jpg", {embedded_workbench_mirrored_jpg, embedded_workbench_mirrored_jpg_size}};
}

TPictureData program_icon() { return {"penrelay.png", {embedded_penrelay_png, embedded_penrelay_png_size}}; }
