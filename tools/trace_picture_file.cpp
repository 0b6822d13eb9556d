/*
 * Turns a pointer path into an SVG or PNG file. prepare() probes the target by opening it, which
 * creates a missing file; write() later encodes the whole picture in memory and only then replaces
 * the file's contents. Two flags tie these steps to the destructor: made_ marks a file the probe
 * created, written_ one that holds a complete picture, and a file with the first but not the
 * second is removed.
 */
#include "tools/trace_picture_file.h"

#include "platform/ascii_text.h"
#include "tools/picture_layout.h"
#include "tools/picture_png.h"
#include "tools/picture_svg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

std::optional<PictureFormat> picture_format(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    // The extension keeps its dot: "run.v2.PNG" gives ".png", while "a.svg/out" gives ".svg/out"
    // and so no format.
    const std::string extension = ascii_lower_case(path.substr(dot));
    if (extension == ".svg") return PictureFormat::Svg;
    if (extension == ".png") return PictureFormat::Png;
    return std::nullopt;
}

PictureFile::~PictureFile() {
    if (made_ && !written_) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

void PictureFile::fail(const std::string& reason) const {
    std::fprintf(stderr, "penrelay-trace: cannot write the picture %s: %s\n", path_.c_str(), reason.c_str());
}

bool PictureFile::prepare() {
    if (format_ == PictureFormat::Png && !png_pictures_available()) {
        fail("this build of penrelay-trace draws no PNG pictures: name an .svg file");
        return false;
    }
    std::error_code error;
    // Asked before the open, which would create the file. The link itself is looked at, so a
    // dangling link counts as existing and the destructor leaves it alone.
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(path_, error));
    // Appending writes nothing, and fails as the write at the end would: no
    // such folder, a folder of that name, no permission, a read-only disk.
    std::FILE* file = std::fopen(path_.c_str(), "ab");
    if (file == nullptr) {
        fail(std::strerror(errno));
        return false;
    }
    std::fclose(file);
    made_ = !existed;
    return true;
}

bool PictureFile::write(const TracePicture& picture, std::int32_t factor) {
    const PictureLayout layout = lay_out_picture(picture, factor);
    std::string bytes;
    if (format_ == PictureFormat::Svg) {
        bytes = svg_picture(picture, layout);
    } else {
        std::string reason;
        auto png = png_picture(picture, layout, reason);
        if (!png) {
            fail(reason);
            return false;
        }
        bytes = std::move(*png);
    }
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr) {
        fail(std::strerror(errno));
        return false;
    }
    const bool complete = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose may change errno, so the write's error is saved before it.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!complete || !closed) {
        fail(std::strerror(complete ? errno : writeError));
        std::error_code ignored;
        // Opening with "wb" has already emptied the file, so even one that existed before holds at
        // best part of a picture.
        std::filesystem::remove(path_, ignored);
        return false;
    }
    written_ = true;
    if (picture.shortened())
        std::fprintf(stderr, "penrelay-trace: the picture %s shows the first %zu points of the path, not all of it\n",
                     path_.c_str(), TracePicture::MaxPoints);
    return true;
}
