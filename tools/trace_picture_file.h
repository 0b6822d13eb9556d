// The file that --picture names: checked before anything is read, so that a
// picture that could not be written is known at once, and written when the
// input has ended.
#pragma once

#include "tools/trace_picture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class PictureFormat { Svg, Png };

// From the name's extension, .svg or .png in any case; nothing for another.
std::optional<PictureFormat> picture_format(std::string_view path);

class PictureFile {
public:
    PictureFile(std::string path, PictureFormat format) : path_(std::move(path)), format_(format) {}
    // A file that prepare() made and nothing was written to goes again.
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Whether the picture can be written there (an existing file is left as
    // it is until then); says why not on standard error.
    bool prepare();
    // Writes the picture of the finished path; says why not on standard error.
    bool write(const TracePicture& picture, std::int32_t factor);

private:
    void fail(const std::string& reason) const;

    std::string path_;
    PictureFormat format_;
    bool made_ = false;
    bool written_ = false;
};
